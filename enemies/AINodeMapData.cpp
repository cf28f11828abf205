// The navigation grid's JSON form: a writer of the baked nodes and a strict reader that checks every value.
#include "enemies/AINodeMapData.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "enemies/AINode.h"
#include "enemies/AINodeMap.h"
#include "framework/DebugUtils.h"

namespace {

using Engine::Vector3;

// Turns a navigation grid into JSON text and back. ToJson appends straight to one string; FromJson
// runs a Reader once over the text, whose member callbacks fill a local ReadGrid, then puts the
// whole grid through Check and hands it over with Replace. The map is not touched before that last
// call, so a refused text leaves it intact. The nested callbacks share the Reader's position,
// depth and first error, and pass a failure up by returning false.
void AppendNumber(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Kept apart from AppendNumber because widening to double changes the shortest text: 0.1f prints
// as 0.1 here, but as 0.10000000149011612 once it is a double.
void AppendFloat(std::string& out, float value) {
    char buffer[32];
    // The shortest text that reads back as the same float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendVector(std::string& out, const Vector3& v) {
    out += "{\"x\":";
    AppendFloat(out, v.x);
    out += ",\"y\":";
    AppendFloat(out, v.y);
    out += ",\"z\":";
    AppendFloat(out, v.z);
    out += '}';
}

// Indices pass through double, which holds every 32-bit integer exactly. An empty list gives "[]".
void AppendIndices(std::string& out, const std::vector<std::int32_t>& indices) {
    out += '[';
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i) out += ',';
        AppendNumber(out, indices[i]);
    }
    out += ']';
}

// A recursive-descent reader over the text that reads straight into the values wanted, with a sticky failure.
class Reader {
public:
    explicit Reader(std::string_view text) : _text(text) {}

    bool failed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }
    std::size_t position() const { return _pos; }

    // Keeps the first message only, so a later failure cannot hide the cause. The constant false
    // lets a caller write return Fail(...) and stop in one step.
    bool Fail(std::string message) {
        if (_error.empty()) _error = std::move(message);
        return false;
    }

    bool AtEnd() {
        SkipSpace();
        return _pos == _text.size();
    }

    // Calls onMember(key) for each member; onMember reads the value and returns false to stop.
    template <class F>
    bool ReadObject(F&& onMember) {
        // Enter raises the depth and Leave lowers it on both successful exits. Failing exits leave
        // it raised, which has no effect because reading ends there.
        if (!Enter('{')) return false;
        SkipSpace();
        if (Take('}')) return Leave();
        while (true) {
            std::string key;
            // After a comma the loop comes back here and demands a quote, so {"x":1,} is refused.
            if (!ReadString(key)) return false;
            SkipSpace();
            if (!Take(':')) return Fail("':' expected after a member name");
            // The callback must consume exactly one value, or the comma test below sees the wrong
            // character. A repeated name is passed on again, so its later value replaces the
            // earlier one.
            if (!onMember(key)) return false;
            SkipSpace();
            if (Take('}')) return Leave();
            if (!Take(',')) return Fail("',' or '}' expected in an object");
            SkipSpace();
        }
    }

    // Calls onElement() for each element, which reads it; stops past `maxLength` elements.
    template <class F>
    bool ReadArray(std::size_t maxLength, F&& onElement) {
        if (!Enter('[')) return false;
        SkipSpace();
        if (Take(']')) return Leave();
        for (std::size_t count = 1;; ++count) {
            // Tested before the element is read: with maxLength 2, the third element is refused
            // without being parsed or stored.
            if (count > maxLength) return Fail("an array is longer than " + std::to_string(maxLength));
            if (!onElement()) return false;
            SkipSpace();
            if (Take(']')) return Leave();
            if (!Take(',')) return Fail("',' or ']' expected in an array");
        }
    }

    // Walks the JSON grammar by hand first, because from_chars alone would also take "inf", "nan"
    // or "01". For "01" the scan stops after the 0, and the leftover 1 then fails the caller's
    // test for a comma or bracket.
    bool ReadNumber(double& out) {
        SkipSpace();
        const std::size_t start = _pos;
        if (Peek() == '-') ++_pos;
        if (Peek() == '0') {
            ++_pos;
        } else if (IsDigit(Peek())) {
            while (IsDigit(Peek())) ++_pos;
        } else {
            return Fail("a number expected");
        }
        if (Peek() == '.') {
            ++_pos;
            if (!IsDigit(Peek())) return Fail("a digit expected after '.'");
            while (IsDigit(Peek())) ++_pos;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++_pos;
            if (Peek() == '+' || Peek() == '-') ++_pos;
            if (!IsDigit(Peek())) return Fail("a digit expected in an exponent");
            while (IsDigit(Peek())) ++_pos;
        }
        const char* first = _text.data() + start;
        const char* last = _text.data() + _pos;
        const auto result = std::from_chars(first, last, out);
        // 1e999 passes the grammar but fits no double, so it is refused here. The pointer test
        // makes sure the conversion used the whole scanned span.
        if (result.ec != std::errc() || result.ptr != last || !std::isfinite(out))
            return Fail("a number out of range");
        return true;
    }

    bool ReadFloat(float& out) {
        double value = 0;
        if (!ReadNumber(value)) return false;
        // Must come before the cast, since converting a double beyond float's range is undefined.
        // 1e39 is a valid double and stops here.
        if (std::fabs(value) > std::numeric_limits<float>::max()) return Fail("a number out of range");
        out = static_cast<float>(value);
        return true;
    }

    // Reads through double, so 4.0 and 1e+05 count as whole numbers. The second form matters:
    // AppendNumber writes 100000 that way, because it is the shorter text.
    bool ReadInt(std::int32_t& out) {
        double value = 0;
        if (!ReadNumber(value)) return false;
        // The range is tested before the cast, which would be undefined outside it: 2147483647
        // passes, 2147483648 does not, and 2.5 fails the floor comparison.
        if (value != std::floor(value) || value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
            return Fail("a whole number expected");
        out = static_cast<std::int32_t>(value);
        return true;
    }

    bool ReadBool(bool& out) {
        SkipSpace();
        if (Word("true")) {
            out = true;
            return true;
        }
        if (Word("false")) {
            out = false;
            return true;
        }
        return Fail("true or false expected");
    }

    // Zeroing first makes an absent component 0 and clears what an earlier duplicate left: {"y":2}
    // gives (0, 2, 0).
    bool ReadVector(Vector3& out) {
        out = Vector3(0, 0, 0);
        return ReadObject([&](const std::string& key) {
            if (key == "x") return ReadFloat(out.x);
            if (key == "y") return ReadFloat(out.y);
            if (key == "z") return ReadFloat(out.z);
            return Skip();
        });
    }

    bool ReadString(std::string& out) {
        SkipSpace();
        if (!Take('"')) return Fail("a string expected");
        out.clear();
        while (true) {
            if (_pos >= _text.size()) return Fail("a string runs to the end of the text");
            const char c = _text[_pos++];
            if (c == '"') return true;
            // Without the unsigned cast, bytes from 0x80 up would be negative where char is
            // signed, and UTF-8 text would be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character inside a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (_pos >= _text.size()) return Fail("a string runs to the end of the text");
            const char e = _text[_pos++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    // Names are ASCII; other characters only need to be skipped soundly.
                    for (int i = 0; i < 4; ++i)
                        if (_pos >= _text.size() || !std::isxdigit(static_cast<unsigned char>(_text[_pos++])))
                            return Fail("four hex digits expected after \\u");
                    // One mark per escape, so a surrogate pair becomes two.
                    out += '?';
                    break;
                }
                default: return Fail("an unknown escape in a string");
            }
        }
    }

    // Any value, read and dropped.
    bool Skip() {
        SkipSpace();
        const char c = Peek();
        // Enter's depth limit bounds this recursion, so a deeply nested unknown member fails
        // instead of exhausting the stack.
        if (c == '{') return ReadObject([&](const std::string&) { return Skip(); });
        // Unknown arrays have no length cap of their own; nothing is stored from them, and the
        // text's size bounds the work.
        if (c == '[') return ReadArray(std::numeric_limits<std::size_t>::max(), [&] { return Skip(); });
        if (c == '"') {
            std::string ignored;
            return ReadString(ignored);
        }
        if (c == 't' || c == 'f') {
            bool ignored = false;
            return ReadBool(ignored);
        }
        // null is accepted only for skipped values; a known member set to null fails in its typed
        // reader.
        if (Word("null")) return true;
        double ignored = 0;
        return ReadNumber(ignored);
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    // The '\0' past the end matches no character the grammar looks for, so callers need no bounds
    // test of their own.
    char Peek() const { return _pos < _text.size() ? _text[_pos] : '\0'; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++_pos;
        return true;
    }
    // Consumes the word only on a full match. Near the end substr returns a shorter piece, which
    // compares unequal. What follows is not examined: "truex" leaves the x for the caller to
    // refuse.
    bool Word(std::string_view word) {
        if (_text.substr(_pos, word.size()) != word) return false;
        _pos += word.size();
        return true;
    }
    void SkipSpace() {
        while (_pos < _text.size() &&
               (_text[_pos] == ' ' || _text[_pos] == '\n' || _text[_pos] == '\r' || _text[_pos] == '\t'))
            ++_pos;
    }
    bool Enter(char open) {
        SkipSpace();
        if (!Take(open)) return Fail(open == '{' ? "an object expected" : "an array expected");
        // The sixteenth level is accepted and the seventeenth refused. The known layout needs
        // five: grid object, node array, node object, sample array, vector.
        if (++_depth > AINodeMapData::MaxDepth) return Fail("values nested too deep");
        return true;
    }
    bool Leave() {
        --_depth;
        return true;
    }

    // A view, not a copy: the text must outlive the reader.
    std::string_view _text;
    std::size_t _pos = 0;
    int _depth = 0;
    // Empty means no failure, so a message passed to Fail must not be empty.
    std::string _error;
};

// Holds the values until they are all checked. A member the text leaves out keeps its default
// here, so a text without sizes describes a grid of 40 by 40 cells.
struct ReadGrid {
    std::int32_t width = 40;
    std::int32_t length = 40;
    float spacing = 3;
    Vector3 origin{0, 0, 0};  // a text without one has its grid at the world origin
    std::vector<std::shared_ptr<AINode>> nodes;
};

// Presence is tracked with flags because index 0 and position (0, 0, 0) are valid values and
// cannot stand for "absent".
bool ReadNode(Reader& reader, AINode& node, std::size_t maxList) {
    bool hasIndex = false;
    bool hasPosition = false;
    const bool read = reader.ReadObject([&](const std::string& key) {
        if (key == "index") return hasIndex = true, reader.ReadInt(node.index);
        if (key == "position") return hasPosition = true, reader.ReadVector(node.position);
        if (key == "closed") return reader.ReadBool(node.closed);
        if (key == "highCeiling") return reader.ReadBool(node.highCeiling);
        if (key == "visibleNodes" || key == "neighbours") {
            auto& list = key == "visibleNodes" ? node.visibleNodes : node.neighbours;
            // Cleared so that a repeated member replaces the earlier list instead of adding to it.
            list.clear();
            return reader.ReadArray(maxList, [&] {
                std::int32_t index = 0;
                if (!reader.ReadInt(index)) return false;
                list.push_back(index);
                return true;
            });
        }
        if (key == "samplePositions") {
            node.samplePositions.clear();
            return reader.ReadArray(AINodeMapData::MaxSamplePositions, [&] {
                Vector3 p;
                if (!reader.ReadVector(p)) return false;
                node.samplePositions.push_back(p);
                return true;
            });
        }
        // Occupant counts are run-time state; unknown members are skipped.
        return reader.Skip();
    });
    // The reader already holds the error in this case. The index is tested before the position
    // because the position's message names it.
    if (!read) return false;
    if (!hasIndex) return reader.Fail("a node without an index");
    if (!hasPosition) return reader.Fail("node " + std::to_string(node.index) + " has no position");
    return true;
}

// The checks that need the whole grid: sizes, indices and the lists' entries, shared with the scene loader's path.
bool Check(Reader& reader, const ReadGrid& grid) {
    // An empty result means the grid passed; any other text becomes the reader's error, so
    // FromJson reports it from the same place as a syntax error.
    const std::string fault = AINodeMap::CheckGrid(grid.width, grid.length, grid.spacing, grid.origin, grid.nodes);
    return fault.empty() || reader.Fail(fault);
}

}  // namespace

std::string AINodeMapData::ToJson(const AINodeMap& map) {
    std::string out = "{\"_width\":";
    AppendNumber(out, map.width());
    out += ",\"_length\":";
    AppendNumber(out, map.length());
    out += ",\"_spacing\":";
    AppendFloat(out, map.spacing());
    out += ",\"_origin\":";
    AppendVector(out, map.origin());
    out += ",\"_nodes\":[";
    bool first = true;
    for (const auto& node : map.nodes()) {
        // Null entries are left out, which is why a flag rather than the loop's position decides
        // the comma: for null, A, B, A gets a plain line break and B a comma before it.
        if (!node) continue;
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"index\":";
        AppendNumber(out, node->index);
        out += ",\"position\":";
        AppendVector(out, node->position);
        out += ",\"visibleNodes\":";
        AppendIndices(out, node->visibleNodes);
        out += ",\"neighbours\":";
        AppendIndices(out, node->neighbours);
        out += ",\"samplePositions\":[";
        for (std::size_t i = 0; i < node->samplePositions.size(); ++i) {
            if (i) out += ',';
            AppendVector(out, node->samplePositions[i]);
        }
        out += "],\"closed\":";
        out += node->closed ? "true" : "false";
        out += ",\"highCeiling\":";
        out += node->highCeiling ? "true" : "false";
        out += '}';
    }
    out += "\n]}\n";
    return out;
}

bool AINodeMapData::FromJson(std::string_view text, AINodeMap& map, std::string_view where) {
    Reader reader(text);
    ReadGrid grid;
    // No list can be longer than the largest grid the file may describe.
    const std::size_t maxList = std::size_t{AINodeMap::MaxSide} * AINodeMap::MaxSide + MaxHandPlacedNodes;
    // Tested before any parsing, so an oversized text costs no reading or allocation.
    if (text.size() > MaxTextBytes) {
        reader.Fail("the text is longer than " + std::to_string(MaxTextBytes) + " bytes");
    } else {
        const bool read = reader.ReadObject([&](const std::string& key) {
            if (key == "_width") return reader.ReadInt(grid.width);
            if (key == "_length") return reader.ReadInt(grid.length);
            if (key == "_spacing") return reader.ReadFloat(grid.spacing);
            if (key == "_origin") return reader.ReadVector(grid.origin);
            if (key == "_nodes") {
                grid.nodes.clear();
                return reader.ReadArray(maxList, [&] {
                    auto node = std::make_shared<AINode>();
                    // The node joins the list only once it has been read completely.
                    if (!ReadNode(reader, *node, maxList)) return false;
                    grid.nodes.push_back(std::move(node));
                    return true;
                });
            }
            return reader.Skip();
        });
        // Only white space may follow the closing brace; a second object after it is refused.
        if (read && !reader.AtEnd()) reader.Fail("text after the grid's object");
        // Reported apart from syntax errors because such a fault concerns the grid as a whole, and
        // the reader's byte position would point at nothing useful.
        if (!reader.failed() && !Check(reader, grid)) {
            DebugUtils::LogError("AINodeMapData: ", where, ": ", reader.error(), "; the grid is left as it was");
            return false;
        }
    }
    if (reader.failed()) {
        DebugUtils::LogError("AINodeMapData: ", where, ": ", reader.error(), " (byte ", reader.position(),
                             "); the grid is left as it was");
        return false;
    }
    // Reached only after every check has passed. The node list is moved, so grid.nodes must not be
    // used afterwards.
    map.Replace(grid.width, grid.length, grid.spacing, grid.origin, std::move(grid.nodes));
    return true;
}
