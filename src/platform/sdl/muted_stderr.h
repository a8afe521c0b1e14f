#pragma once
// Keeps the chatter of the libraries under SDL off the user's console.
// Starting the video and the sound lets libraries that SDL loads probe the
// machine and write what they do not find straight to file descriptor 2
// (the sound library lists every missing card, the Wayland client a
// missing runtime folder).  None of that is the program's to say: SDL
// reports a failure through SDL_GetError, and the program words it itself.

namespace zerath {

// While one of these lives, standard error goes to /dev/null; it is
// restored when it goes out of scope.  Only the library calls are wrapped:
// the program's own messages are written after the scope has ended.
class MutedStderr {
 public:
  MutedStderr();
  ~MutedStderr();
  MutedStderr(const MutedStderr&) = delete;
  MutedStderr& operator=(const MutedStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace zerath
