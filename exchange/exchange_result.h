#pragma once
#include <string>
#include <utility>

namespace mapedit {

// The outcome of an exchange step; Message is one line for the user when it failed.
struct TExchangeResult {
    bool Ok = true;
    std::string Message;
    static TExchangeResult Success() { return {}; }
    static TExchangeResult Failure(std::string message) { return {false, std::move(message)}; }
};

} // namespace mapedit
