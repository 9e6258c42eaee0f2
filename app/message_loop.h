#pragma once
#include "app/form.h"
#include "platform/platform.h"

#include <csignal>

namespace mapedit {

// Runs the message loop until the form closes: waits for events until the next tick is due,
// hands them to the form, and runs the ticks. When `stopRequested` is given, the loop looks at
// it at least every 200 ms and closes the form as the window's close command does once it is
// set (by a signal handler).
void RunMessageLoop(IPlatform& platform, TForm1& form,
                    const volatile std::sig_atomic_t* stopRequested = nullptr);

} // namespace mapedit
