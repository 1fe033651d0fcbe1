/*
 * Builds the text of a Python module from two parts: tables that hold the design and a fixed block
 * of code that works on them. BuildPythonModule writes the docstring, the imports and the lists
 * SCREEN, TELETYPE and FIELDS, one tuple a line, then appends kCode, whose draw and read unpack
 * those tuples by position. The order of the values, the names of the lists and the words for a
 * field's kind are therefore an agreement between the C++ loops and the Python text: change one
 * side and the other has to follow.
 */
#include "writers/python_writer.h"

#include <vector>

#include "editor/placed_field.h"
#include "writers/screen_runs.h"

namespace velm {

namespace {

// A Python string literal of UTF-8 text: the glyphs as they are, so the design can be read
// in the source, but the quote and the backslash escaped and the no-break space (255) as
// \xa0, which would not be seen.
std::string PythonLiteral(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Working byte by byte is enough: in UTF-8 the bytes of the quote and the backslash never
    // occur inside a longer character. The text a"b comes out as "a\"b".
    if (text[i] == '"' || text[i] == '\\') {
      out += '\\';
      out += text[i];
    } else if (text.substr(i, 2) == "\xC2\xA0") {
      // The pair becomes four ASCII characters that Python reads as one, so the run keeps its
      // width. The extra step passes over the second byte, which alone would be broken UTF-8.
      out += "\\xa0";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out + "\"";
}

std::string Number(int value) { return std::to_string(value); }

// The raw string ends at the first closing parenthesis followed directly by a double quote, so the
// Python text must not hold that pair. Colour 30 (text 14, background 1) shows the path through
// _attr: with 16 colours and pairs enough the text becomes curses colour 3 + 8 = 11, with 8
// colours it is colour 3 plus A_BOLD. Pairs are numbered from 1 because pair 0 is the terminal's
// own. In read, with "abc" in a field of 3 and the cursor on c, Backspace leaves "ab" and pos 2,
// the cell just freed.
constexpr std::string_view kCode = R"(
_CURSES_COLOUR = (curses.COLOR_BLACK, curses.COLOR_BLUE, curses.COLOR_GREEN, curses.COLOR_CYAN,
                  curses.COLOR_RED, curses.COLOR_MAGENTA, curses.COLOR_YELLOW, curses.COLOR_WHITE)
_pairs = {}
_started = []


def _attr(colour):
    """The curses attribute for a PC attribute. A colour pair is made for each pair of colours
    the first time it is used. Bright text colours are colours 8 to 15 where the terminal has
    16 colours and pairs for them all, else A_BOLD on the dim colour; on a terminal of 64
    pairs, which the 64 pairs of 8 colours would overrun, light grey on black is the terminal's
    own pair 0."""
    fore, back = colour & 15, (colour >> 4) & 7
    attr = curses.A_BLINK if colour & 0x80 else curses.A_NORMAL
    if not _started:
        if curses.has_colors():
            curses.start_color()
        _started.append(True)
    colours = curses.has_colors()
    bright = colours and curses.COLORS >= 16 and curses.COLOR_PAIRS > 128
    if not bright and fore >= 8:
        attr |= curses.A_BOLD
        fore -= 8
    if not colours or (not bright and curses.COLOR_PAIRS <= 64 and fore == 7 and back == 0):
        return attr
    pair = _pairs.get((fore, back))
    if pair is None:
        pair = len(_pairs) + 1
        if pair >= curses.COLOR_PAIRS:
            return attr
        shown = _CURSES_COLOUR[fore - 8] + 8 if fore >= 8 else _CURSES_COLOUR[fore]
        curses.init_pair(pair, shown, _CURSES_COLOUR[back])
        _pairs[(fore, back)] = pair
    return attr | curses.color_pair(pair)


def _put(win, row, col, text, attr):
    """Writes text from (row, col), counted from 1, as far as the window goes."""
    rows, cols = win.getmaxyx()
    text = text[:max(cols - col + 1, 0)]
    if row > rows or not text:
        return
    try:
        win.addstr(row - 1, col - 1, text, attr)
    except curses.error:
        pass  # the window's last cell is written, but the cursor cannot go past it


def draw(win):
    """Draws the screen into win and types its teletype lines."""
    for row, col, colour, text in SCREEN:
        _put(win, row, col, text, _attr(colour))
    win.refresh()
    for row, col, frequency, delay, colour, text in TELETYPE:
        for i, letter in enumerate(text):
            if frequency > 0:
                curses.beep()
            curses.napms(delay)
            _put(win, row, col + i, letter, _attr(colour))
            win.refresh()
            curses.napms(2 * delay)


_NUMBER = {"integer": re.compile(r"-?[0-9]+\Z"),
           "real": re.compile(r"[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)\Z")}


def _passes(kind, text):
    """Whether a field's text may be left: any text, or an empty or well-formed number (a
    whole number from -32768 to 32767)."""
    text = text.strip(" ")
    if kind == "string" or text == "":
        return True
    if not _NUMBER[kind].match(text):
        return False
    return kind != "integer" or -32768 <= int(text) <= 32767


def _value(kind, text):
    if kind == "string":
        return text.rstrip(" ")
    text = text.strip(" ")
    if kind == "integer":
        return int(text) if text else 0
    return float(text) if text else 0.0


def read(win):
    """Reads the input fields into a dict: Tab or Down goes to the next field, Up or Shift-Tab
    to the one before, Enter to the next or, on the last field, ends (once its number passes);
    Left, Right, Home, End, Backspace and Delete edit, as in a libform field: letters go in
    where the cursor stands, which stays on the last cell of a full field. A key that is
    refused beeps. A screen without input fields waits for a key."""
    if not FIELDS:
        win.getch()
        return {}
    win.keypad(True)
    try:
        curses.curs_set(1)
    except curses.error:
        pass
    texts = [""] * len(FIELDS)
    current, pos = 0, 0

    def show(i):
        _, _, row, col, length, colour = FIELDS[i]
        _put(win, row, col, texts[i].ljust(length), _attr(colour) | curses.A_UNDERLINE)

    for i in range(len(FIELDS)):
        show(i)
    while True:
        name, kind, row, col, length, colour = FIELDS[current]
        show(current)
        try:
            win.move(row - 1, col - 1 + pos)
        except curses.error:
            pass
        key = win.get_wch()
        text = texts[current]
        step = 0
        if key in ("\t", curses.KEY_DOWN):
            step = 1
        elif key in (curses.KEY_UP, curses.KEY_BTAB):
            step = -1
        elif key in ("\n", "\r", curses.KEY_ENTER):
            if current == len(FIELDS) - 1:
                if _passes(kind, text):
                    break
                curses.beep()
                continue
            step = 1
        elif key in (curses.KEY_BACKSPACE, "\x7f", "\b"):
            if pos == length - 1 and len(text) == length:
                texts[current] = text[:pos]  # the cursor stays on the last letter of a full field
            elif pos > 0:
                texts[current] = text[:pos - 1] + text[pos:]
                pos -= 1
        elif key == curses.KEY_DC:
            texts[current] = text[:pos] + text[pos + 1:]
        elif key == curses.KEY_LEFT:
            pos = max(pos - 1, 0)
        elif key == curses.KEY_RIGHT:
            pos = min(pos + 1, len(text), length - 1)
        elif key == curses.KEY_HOME:
            pos = 0
        elif key == curses.KEY_END:
            pos = min(len(text), length - 1)
        elif isinstance(key, str) and len(key) == 1 and " " <= key <= "~":
            if len(text) < length:
                texts[current] = text[:pos] + key + text[pos:]
                pos = min(pos + 1, length - 1)
            else:
                curses.beep()
        if step:
            if _passes(kind, text):
                current, pos = (current + step) % len(FIELDS), 0
            else:
                curses.beep()
    return {name: _value(kind, texts[i]) for i, (name, kind, *_) in enumerate(FIELDS)}


def _main(win):
    draw(win)
    return read(win)


if __name__ == "__main__":
    locale.setlocale(locale.LC_ALL, "")
    print(json.dumps(curses.wrapper(_main)))
)";

}  // namespace

std::string BuildPythonModule(const Design& design, std::string_view program_name) {
  // The docstring has to come first in the module for Python to take it as one. No encoding line
  // is needed for the glyphs, as Python 3 reads source as UTF-8.
  std::string out;
  const std::string file = std::string(program_name) + ".py";
  out += "\"\"\"" + std::string(program_name) + ": a screen for Python's curses module, written by VELM SCREEN.\n\n";
  out += "    python3 " + file + "\n\n";
  out += "draws the screen, reads its input fields and prints their values as JSON. Imported,\n"
         "draw(win) draws the screen into a curses window and types its teletype lines, and\n"
         "read(win) reads the input fields and returns their values in a dict.\n\"\"\"\n";
  // kCode needs all four: re checks the numbers, locale is set before curses starts so that glyphs
  // beyond ASCII can be shown, and json prints the values after curses.wrapper has given the
  // terminal back.
  out += "import curses\nimport json\nimport locale\nimport re\n\n";
  out += "# The screen: runs of cells in one PC attribute (text colour in bits 0-3, background in\n"
         "# bits 4-6, blinking in bit 7), row and column counted from 1.\n";
  // A design without runs leaves an empty list, which is valid Python and which draw passes over;
  // the comma after the last tuple is allowed too.
  out += "SCREEN = [\n";
  // The runs are painted in list order. Positions stay counted from 1 here; _put takes 1 off for
  // curses.
  for (const ScreenRun& run : DesignRuns(design))
    out += "    (" + Number(run.row) + ", " + Number(run.col) + ", " + AttributeLiteral(run.attribute) + ", " +
           PythonLiteral(run.glyphs) + "),\n";
  out += "]\n\n";
  out += "# The teletype lines: row, column, tone (0: none), delay in ms, attribute, text.\n";
  out += "TELETYPE = [\n";
  // The delay is waited once before a letter and twice after it, so 50 ms makes 150 ms a letter
  // and 1.5 seconds for ten letters. The frequency only decides whether curses.beep sounds, which
  // takes no pitch.
  for (const TeletypeRun& line : DesignTeletypeRuns(design))
    out += "    (" + Number(line.row) + ", " + Number(line.col) + ", " + Number(line.frequency) +
           ", " + Number(line.delay_ms) + ", " + AttributeLiteral(line.attribute) + ", " +
           PythonLiteral(line.glyphs) + "),\n";
  out += "]\n\n";
  out += "# The input fields: name, kind, row, column, length, attribute.\n";
  out += "FIELDS = [\n";
  // The kind has to be string, integer or real, the words _passes and _value compare with: another
  // word would raise a KeyError in _passes as soon as the field holds text. DesignCellAttribute
  // takes the column before the row, the reverse of the tuple. It is asked for the field's first
  // cell alone, and read shows the whole field in that attribute, underlined.
  for (const PlacedField& field : DesignFields(design))
    out += "    (\"" + field.identifier + "\", \"" + std::string(FieldTypeName(field.type)) + "\", " +
           Number(field.row) + ", " + Number(field.col) + ", " + Number(field.length) + ", " +
           AttributeLiteral(DesignCellAttribute(design, field.col, field.row)) +
           "),\n";
  // When no field was written, read finds the list empty, waits for one key and returns an empty
  // dict.
  out += "]\n";
  // Goes last because its closing lines start the program when the module is run directly, and the
  // three lists must exist by then. kCode begins with a line break, which makes the blank line
  // after FIELDS.
  out += kCode;
  return out;
}

}  // namespace velm
