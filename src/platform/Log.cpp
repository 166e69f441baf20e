/*
 * Turns each message into one entry and passes it to stderr, the in-memory capture and the sinks,
 * in that order. The three level shortcuts all end in Write. Only the stderr copy loses its
 * rich-text tags; the capture and the sinks receive the text unchanged. Contains searches the
 * capture, so it finds only entries written while capturing was on and not cleared since.
 */
#include "platform/Log.hpp"

#include <cstdio>

#include "platform/SceneObject.hpp"

namespace tessaro {

Log::Log() = default;

void Log::Info(std::string_view text, const SceneObject* context) {
    Write(LogLevel::Info, text, context);
}
void Log::Warning(std::string_view text, const SceneObject* context) {
    Write(LogLevel::Warning, text, context);
}
void Log::Error(std::string_view text, const SceneObject* context) {
    Write(LogLevel::Error, text, context);
}

void Log::Write(LogLevel level, std::string_view text, const SceneObject* context) {
    LogEntry e{level, std::string(text), context ? context->name() : std::string()};
    if (console_) {
        const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
        std::string plain = StripRichText(e.text);
        if (e.context.empty())
            std::fprintf(stderr, "[%s] %s\n", tag, plain.c_str());
        else
            std::fprintf(stderr, "[%s] %s (%s)\n", tag, plain.c_str(), e.context.c_str());
    }
    if (capturing_) captured_.push_back(e);
    // Sinks run in the order they were added. A sink must not add or remove sinks from inside this
    // call, because the loop walks sinks_ itself.
    for (const SinkEntry& s : sinks_) s.sink(e);
}

// Ids count up from 1 and are not reused after a removal, so removing with an old id does nothing.
int Log::AddSink(Sink sink) {
    sinks_.push_back({nextId_, std::move(sink)});
    return nextId_++;
}

void Log::RemoveSink(int id) {
    std::erase_if(sinks_, [id](const SinkEntry& s) { return s.id == id; });
}

// Case-sensitive substring search; an empty text matches as soon as one entry is captured.
bool Log::Contains(std::string_view text) const {
    for (const LogEntry& e : captured_)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

bool Log::Contains(LogLevel level, std::string_view text) const {
    for (const LogEntry& e : captured_)
        if (e.level == level && e.text.find(text) != std::string::npos) return true;
    return false;
}

// A tag is recognised by what directly follows '<', so "<color=red>Hi</color>" gives "Hi" while "a
// < b" and "<br>" stay.
std::string Log::StripRichText(std::string_view text) {
    static constexpr std::string_view kTags[] = {"b>",     "/b>",     "i>",    "/i>",
                                                 "color=", "/color>", "size=", "/size>"};
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            std::string_view rest = text.substr(i + 1);
            bool isTag = false;
            for (std::string_view t : kTags)
                if (rest.substr(0, t.size()) == t) isTag = true;
            // Without a closing '>' the '<' is kept as ordinary text.
            size_t close = text.find('>', i);
            if (isTag && close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

std::string Log::Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        // Where char is signed, UTF-8 bytes above 0x7f would be negative and pass for control
        // characters without this cast.
        auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace tessaro
