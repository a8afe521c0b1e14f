# Writes OUT, a C++ file holding the participant page's files from SITE:
# index.html, participant.js and participant.css, those that exist.
set(files index.html participant.js participant.css)
set(paths / /participant.js /participant.css)
set(types "text/html\; charset=utf-8" "text/javascript\; charset=utf-8" "text/css\; charset=utf-8")
set(arrays "")
set(entries "")
foreach(i RANGE 2)
  list(GET files ${i} file)
  list(GET paths ${i} path)
  list(GET types ${i} type)
  if(EXISTS ${SITE}/${file})
    file(READ ${SITE}/${file} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # Bytes as unsigned char: a character beyond ASCII is no narrowing error.
    string(APPEND arrays "const unsigned char kFile${i}[] = {${bytes}0};\n")
    string(APPEND entries "      {\"${path}\", \"${type}\", {reinterpret_cast<const char*>(kFile${i}), sizeof kFile${i} - 1}},\n")
  endif()
endforeach()
file(WRITE ${OUT}.new "// Made by embed_site.cmake from tools/class/site: do not edit.
#include \"class/room/http_handlers.h\"

namespace zerath::classroom {

namespace {
${arrays}}  // namespace

const std::vector<SiteFile>& siteFiles() {
  static const std::vector<SiteFile> files = {
${entries}  };
  return files;
}

}  // namespace zerath::classroom
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
