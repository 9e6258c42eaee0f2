#pragma once
#include "map/result.h"

namespace mapedit {

// The outcome of an exchange step: nothing, or one line for the user.
using TExchangeResult = TResult<void>;

} // namespace mapedit
