#pragma once
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

// The one way the model and the exchange return a failure: a value or the reason there is none.
// The reason is the user's message (one line, no full stop) unless a layer below says otherwise:
// the file layer gives the failed step and its errno, and each caller words its own message.
//
//     TResult<TMapData> ReadPair(...);          // a map, or why not
//     TResult<void> Save(...);                  // nothing, or why not
//     return Failure("Invalid map size");       // fails with that message
//     return TMapData{...};                     // succeeds with the value
//
// The early return, as SerenityOS's TRY does it, in a function that returns a TResult with the
// same kind of reason:
//
//     MAPEDIT_TRY(size, DecodeMapSize(inf));    // on failure: return that failure; else `size`
//                                               // is the value (moved out of the result)
//     MAPEDIT_TRY_VOID(lock.Acquire(...));      // the same for a TResult<void>

namespace mapedit {

// The failing half of a result, converting to a TResult of any value type.
template <class E = std::string> struct TFailure { E Reason; };

inline TFailure<std::string> Failure(std::string message) {
    return {std::move(message)};
}

template <class E> TFailure<E> FailureOf(E reason) {
    return {std::move(reason)};
}

template <class T, class E = std::string> class [[nodiscard]] TResult {
public:
    TResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    TResult(TFailure<E> failure) : m_state(std::in_place_index<1>, std::move(failure.Reason)) {}

    bool Ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return Ok(); }

    const T& Value() const& {
        assert(Ok() && "the value of a failed result");
        return std::get<0>(m_state);
    }
    T& Value() & {
        assert(Ok() && "the value of a failed result");
        return std::get<0>(m_state);
    }
    T&& Value() && {
        assert(Ok() && "the value of a failed result");
        return std::get<0>(std::move(m_state));
    }
    const T& operator*() const& { return Value(); }
    T& operator*() & { return Value(); }
    const T* operator->() const { return &Value(); }
    T* operator->() { return &Value(); }

    // Why there is no value.
    const E& Error() const {
        assert(!Ok() && "the reason of a result that holds a value");
        return std::get<1>(m_state);
    }
    // The failure, to pass on from a function with another value type.
    TFailure<E> Failure() && {
        assert(!Ok() && "the reason of a result that holds a value");
        return {std::get<1>(std::move(m_state))};
    }

    // The value as an optional, the reason dropped.
    std::optional<T> TakeValue() && {
        return Ok() ? std::optional<T>(std::get<0>(std::move(m_state))) : std::nullopt;
    }

private:
    std::variant<T, E> m_state;
};

template <class E> class [[nodiscard]] TResult<void, E> {
public:
    TResult() = default;
    TResult(TFailure<E> failure) : m_reason(std::move(failure.Reason)) {}

    bool Ok() const { return !m_reason.has_value(); }
    explicit operator bool() const { return Ok(); }

    const E& Error() const {
        assert(!Ok() && "the reason of a result that succeeded");
        return *m_reason;
    }
    TFailure<E> Failure() && {
        assert(!Ok() && "the reason of a result that succeeded");
        return {std::move(*m_reason)};
    }

private:
    std::optional<E> m_reason;
};

// The early returns (see the top of this file). The temporary's name is made from the line, so
// several can stand in one function.
#define MAPEDIT_RESULT_JOIN_(a, b) a##b
#define MAPEDIT_RESULT_JOIN(a, b) MAPEDIT_RESULT_JOIN_(a, b)
// `var` is a name being declared, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define MAPEDIT_TRY(var, expr)                                                                     \
    auto MAPEDIT_RESULT_JOIN(mapedit_try_, __LINE__) = (expr);                                     \
    if (!MAPEDIT_RESULT_JOIN(mapedit_try_, __LINE__).Ok()) {                                       \
        return std::move(MAPEDIT_RESULT_JOIN(mapedit_try_, __LINE__)).Failure();                   \
    }                                                                                              \
    auto var = std::move(MAPEDIT_RESULT_JOIN(mapedit_try_, __LINE__)).Value()
// NOLINTEND(bugprone-macro-parentheses)
#define MAPEDIT_TRY_VOID(expr)                                                                     \
    if (auto mapedit_try_void = (expr); !mapedit_try_void.Ok()) {                                  \
        return std::move(mapedit_try_void).Failure();                                              \
    }                                                                                              \
    static_assert(true, "a semicolon follows")

} // namespace mapedit
