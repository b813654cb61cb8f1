// For the module's tests: back to the state of a process that selected no language.
#pragma once

namespace client::detail {

void ResetLanguage();

}  // namespace client::detail
