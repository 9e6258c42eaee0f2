#pragma once
// Work that ends its own process midway (a save killed at a chosen step) runs in a child process
// the same way on both systems. On Linux a fork does the work. Windows has no fork: the test
// program starts itself again with only the child's test chosen (a gtest filter) and the work's
// plan in the environment; that test reads the plan with ChildPlan() and does the same work.

#include "map/file_layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mapedit::testing {

#ifdef _WIN32
inline const wchar_t* const ChildPlanVariable = L"MAPEDIT_TEST_CHILD_PLAN";
#endif

// Runs `work` in a child process (on Windows the test `childTest`, given `plan`, does it in its
// place) and gives the child's exit status; -1 when it did not start or did not end by exiting.
// A child whose work returns exits with 0.
inline int RunInChild([[maybe_unused]] const std::function<void()>& work,
                      [[maybe_unused]] const std::string& childTest,
                      [[maybe_unused]] const std::string& plan) {
#ifdef _WIN32
    wchar_t self[MAX_PATH] = {};
    if (::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) {
        ADD_FAILURE() << "GetModuleFileNameW: " << ::GetLastError();
        return -1;
    }
    std::wstring line = std::wstring(L"\"") + self + L"\" --gtest_brief=1 --gtest_filter=" +
                        PathOf(childTest).native();
    ::SetEnvironmentVariableW(ChildPlanVariable, PathOf(plan).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    const DWORD startError = ::GetLastError();
    ::SetEnvironmentVariableW(ChildPlanVariable, nullptr);
    if (!started) {
        ADD_FAILURE() << "CreateProcessW: " << startError;
        return -1;
    }
    DWORD status = 0;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    const BOOL ended = ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return ended ? static_cast<int>(status) : -1;
#else
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
#endif
}

// In the child's test on Windows, the plan its parent gave; nullopt when the test runs as any
// other, not started by RunInChild (it then has nothing to do). Always nullopt on Linux.
inline std::optional<std::string> ChildPlan() {
#ifdef _WIN32
    if (const wchar_t* plan = ::_wgetenv(ChildPlanVariable)) {
        return PathText(std::filesystem::path(plan));
    }
#endif
    return std::nullopt;
}

} // namespace mapedit::testing
