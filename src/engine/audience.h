#pragma once
// Someone besides the user who follows the program: the room of a class,
// whose participants answer on their own devices.  Alone, the program has
// none (World::audience is null) and behaves as it always did.
namespace zerath {

struct World;

// The screens that wait for the user's key with room to spare.  The
// continuous test's start screen is one too: an audience may tell the
// room there how it is asked.
enum class KeyScreen { Welcome, Instructions, Menu, ContinuousStart };

class Audience {
 public:
  virtual ~Audience() = default;
  // The screen is drawn and the program is about to wait for its key.
  virtual void screenUp(World& world, KeyScreen screen) = 0;
  // Takes the place of the estimate prompt after a single test's run, with
  // the screen cleared; returns the key that ends it (Escape: back to the
  // menu, anything else: the next test).
  virtual int collectSingleTest(World& world) = 0;
  // Takes the place of the results file on the quit path, with the graphics
  // surface closed; returns the exit status.
  virtual int storeResults(World& world) = 0;
};

}  // namespace zerath
