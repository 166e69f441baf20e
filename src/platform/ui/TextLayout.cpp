/*
 * Splits a text into paragraphs at '\n', wraps them word by word when asked, and shortens the
 * result to the lines that fit. All paragraphs append to one list, whose length tells both
 * LayoutText and WrapParagraph when more lines than fit have been made; that surplus is what marks
 * the text as cut. Widths come from measuring the whole candidate string rather than adding up its
 * parts.
 */
#include "platform/ui/TextLayout.hpp"

#include <algorithm>

namespace tessaro {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …

class Measurer {
  public:
    Measurer(FontRenderer& fonts, const TextStyle& style) : fonts_(fonts), style_(style) {}
    float Width(std::string_view s) { return s.empty() ? 0.f : fonts_.MeasureText(s, style_, 0).x; }

  private:
    // Both are references, so a Measurer must not outlive the font renderer or the style it was
    // given.
    FontRenderer& fonts_;
    const TextStyle& style_;
};

// Byte offset just past the last whole character of `s` that starts before `end`.
size_t BackOneCharacter(std::string_view s, size_t end) {
    if (end == 0) return 0;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the byte that starts the character:
    // in "aé", three bytes long, end 3 gives 1.
    size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

// Appends a word wider than the line, broken between characters; the last piece stays in `line`.
void BreakLongWord(std::string_view word, float width, Measurer& m, std::vector<std::string>& lines,
                   std::string& line) {
    std::string piece;
    for (size_t i = 0; i < word.size();) {
        size_t n = Utf8SequenceLength(word, i);
        std::string candidate = piece;
        candidate.append(word.substr(i, n));
        // The first character of a piece is taken even if it is too wide, so no empty piece is
        // pushed. With characters 10 wide and a width of 25, "abcde" pushes "ab" and "cd" and
        // leaves "e", which the next word may join.
        if (!piece.empty() && m.Width(candidate) > width) {
            lines.push_back(piece);
            piece.assign(word.substr(i, n));
        } else {
            piece = std::move(candidate);
        }
        i += n;
    }
    line = std::move(piece);
}

// Stops once `lines` holds more than `stopAfter` lines (0: never), as the rest would be cut.
void WrapParagraph(std::string_view paragraph, float width, Measurer& m, std::vector<std::string>& lines,
                   size_t stopAfter) {
    std::string line;
    // Set apart from line.empty() because a leading space makes an empty first word; the next word
    // is then still joined with a space, which keeps the indent.
    bool lineHasWord = false;
    size_t start = 0;
    while (start <= paragraph.size()) {
        // The unfinished line is dropped here, which is harmless because LayoutText cuts the list
        // back to `stopAfter` lines.
        if (stopAfter > 0 && lines.size() > stopAfter) return;
        size_t end = paragraph.find(' ', start);
        if (end == std::string_view::npos) end = paragraph.size();
        std::string_view word = paragraph.substr(start, end - start);
        if (lineHasWord) {
            std::string candidate = line;
            candidate.push_back(' ');
            candidate.append(word);
            if (m.Width(candidate) <= width) {
                line = std::move(candidate);
            } else {
                lines.push_back(std::move(line));
                // A moved-from string has no specified content, so it is cleared before
                // BreakLongWord or the next word uses it.
                line.clear();
                if (m.Width(word) <= width)
                    line.assign(word);
                else
                    BreakLongWord(word, width, m, lines, line);
            }
        } else if (m.Width(word) <= width) {
            line.assign(word);
        } else {
            BreakLongWord(word, width, m, lines, line);
        }
        lineHasWord = true;
        start = end + 1;
    }
    // Runs for an empty paragraph too, so a blank line in the text keeps its place.
    lines.push_back(line);
}

}  // namespace

// Needs i < text.size(). A stray, cut-off or malformed sequence counts as one byte, so a loop that
// adds the result moves on and stays within the text.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t n = 1;
    if (lead >= 0xF0 && lead < 0xF8)
        n = 4;
    else if (lead >= 0xE0)
        n = lead < 0xF0 ? 3 : 1;
    else if (lead >= 0xC0)
        n = 2;
    if (i + n > text.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += Utf8SequenceLength(text, i)) ++count;
    return count;
}

TextLayoutResult LayoutText(FontRenderer& fonts, std::string_view text, const TextStyle& style,
                            const TextBox& box) {
    TextLayoutResult result;
    Measurer m(fonts, style);
    // One height serves all lines, empty ones included; the sample has both a tall letter and a
    // descender.
    result.lineHeight = fonts.MeasureText("Ag", style, 0).y;
    bool wrap = box.wrap && box.width > 0.f;
    // When not cutting, `fit` is 0, which WrapParagraph takes as no limit. The small term added to
    // the quotient absorbs rounding, so a height of 60 with lines of 20 gives 3 even if the
    // division falls just short.
    bool cut = box.truncate && box.height > 0.f && result.lineHeight > 0.f;
    // At least one line stays: a box a little shorter than the font still shows its text.
    size_t fit = cut ? std::max<size_t>(1, static_cast<size_t>(box.height / result.lineHeight + 1e-4f)) : 0;

    size_t start = 0;
    // With <=, an empty text still gives one empty line, and a final '\n' adds one.
    while (start <= text.size() && !(cut && result.lines.size() > fit)) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        // Drops the '\r' of a "\r\n" line end, so it is neither measured nor drawn.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        if (wrap)
            WrapParagraph(paragraph, box.width, m, result.lines, fit);
        else
            result.lines.emplace_back(paragraph);
        start = end + 1;
    }

    if (cut) {
        if (result.lines.size() > fit) {
            result.lines.resize(fit);
            result.truncated = true;
            std::string& last = result.lines.back();
            size_t keep = last.size();
            float limit = wrap ? box.width : 0.f;
            auto fits = [&](size_t n) {
                std::string s = last.substr(0, n);
                s.append(kEllipsis);
                // Accepting n == 0 ends the loop below even when the ellipsis alone is too wide.
                // With characters and ellipsis 10 wide and a limit of 50, "hello" becomes "hell…".
                return limit <= 0.f || m.Width(s) <= limit || n == 0;
            };
            while (!fits(keep)) keep = BackOneCharacter(last, keep);
            while (keep > 0 && last[keep - 1] == ' ') --keep;
            last.resize(keep);
            last.append(kEllipsis);
        }
    }
    // Measured after the cut, so the ellipsis counts and dropped lines do not.
    for (const std::string& line : result.lines) result.width = std::max(result.width, m.Width(line));
    return result;
}

}  // namespace tessaro
