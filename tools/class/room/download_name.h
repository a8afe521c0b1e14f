#pragma once
// The file name a participant's download of their results is saved under.
#include <string>
#include <string_view>

namespace zerath::classroom {

// The Content-Disposition of the results of `name`: the name kept whole in
// UTF-8 as `filename*` (RFC 6266, RFC 8187), beside a plain ASCII
// `filename` for browsers that know no other, NAME.txt in both.
std::string resultsDisposition(std::string_view name);

}  // namespace zerath::classroom
