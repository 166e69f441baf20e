#pragma once
// The log: information, warning and error lines with the writing object's name as context.
// Texts are kept exactly as written (rich-text tags included); sinks decide how to show them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class SceneObject;

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
    std::string context;  // name of the context object, empty when none
};

class Log {
  public:
    using Sink = std::function<void(const LogEntry&)>;

    Log();
    void Info(std::string_view text, const SceneObject* context = nullptr);
    void Warning(std::string_view text, const SceneObject* context = nullptr);
    void Error(std::string_view text, const SceneObject* context = nullptr);
    void Write(LogLevel level, std::string_view text, const SceneObject* context = nullptr);

    // Sinks: the console sink is on by default; tests add a capture.
    int AddSink(Sink sink);
    void RemoveSink(int id);
    void SetConsoleEnabled(bool on) { console_ = on; }

    // Every entry written since the last ClearCaptured (kept only while capturing is on).
    void SetCapturing(bool on) { capturing_ = on; }
    const std::vector<LogEntry>& captured() const { return captured_; }
    void ClearCaptured() { captured_.clear(); }
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;

    // Removes <b>, <i>, <color=...>, <size=...> tags for plain display.
    static std::string StripRichText(std::string_view text);
    // Outside text as it goes into a log line: control characters written as escapes, so that a
    // name or an address cannot break the line or fake another one.
    static std::string Printable(std::string_view text);

  private:
    struct SinkEntry {
        int id;
        Sink sink;
    };
    std::vector<SinkEntry> sinks_;
    int nextId_ = 1;
    bool console_ = true;
    bool capturing_ = false;
    std::vector<LogEntry> captured_;
};

}  // namespace tessaro
