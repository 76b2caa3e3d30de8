#pragma once
// The libyal libraries report errors as a chain of messages; the first line
// (what failed, at the outermost level) is what a user can act on.

#include <string>

namespace tamsire {

template <typename Error, typename Sprint, typename Free>
std::string TakeLibyalError(Error*& error, Sprint sprint, Free release) {
    if (error == nullptr) return {};
    char text[512] = {};
    std::string message;
    if (sprint(error, text, sizeof text) > 0) message = text;
    release(&error);
    error = nullptr;
    if (const auto end = message.find('\n'); end != std::string::npos) message.resize(end);
    while (!message.empty() && (message.back() == '.' || message.back() == ' ')) message.pop_back();
    return message;
}

}  // namespace tamsire
