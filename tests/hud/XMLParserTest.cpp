// The game's own XML reader, its path walk and its JSON reader, pinned by golden trees: each input is read and its
// whole tree written out in one canonical form, so every consequence of the one-pass reading (text pieces, dropped
// values, odd names, skipped sections) shows in the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "hud/JSON.h"
#include "hud/XMLParser.h"

namespace {

using Engine::LogCapture;
using Engine::LogLevel;

// {name|"text"|@a="v"|child:[...]}; the root has no name.
std::string Dump(const XMLNode& node) {
    // The nameless root prints as an empty name, so each golden tree starts with a brace and a
    // bar. Names and values are written without escaping, so a quote that became part of a name
    // appears as it is.
    std::string out = "{" + node.name().value_or("") + "|\"" + node.text() + "\"";
    // Attributes print in the container's order, not the order of reading: for a = "v" the golden
    // tree lists the quoted name before a, though a is read first.
    for (const auto& [name, value] : node.attributes()) out += "|@" + name + "=\"" + value + "\"";
    // Children are grouped by name, so the output shows the order among elements of one name but
    // not how different names were mixed.
    for (const auto& [name, list] : node.childLists()) {
        out += "|" + name + ":[";
        for (const auto& child : list) out += Dump(*child);
        out += "]";
    }
    return out + "}";
}

// Declared ahead because tables and values print each other recursively.
std::string Dump(const JsonValue& value);

std::string Dump(const JsonTable& table) {
    std::string out = "{";
    for (const auto& [key, value] : table.entries) out += "'" + key + "':" + Dump(value) + ";";
    return out + "}";
}

std::string Dump(const JsonValue& value) {
    if (const std::string* text = value.text()) return "'" + *text + "'";
    if (const JsonTable* table = value.table()) return Dump(*table);
    std::string out = "[";
    // Reached only when the value is neither a text nor a table, so it must hold a list here; the
    // pointer is not checked. Each item gets a trailing comma, so a list of one prints as ['1',]
    // and an empty one as [].
    for (const JsonValue& item : value.list()->items) out += Dump(item) + ",";
    return out + "]";
}

struct TreeCase {
    const char* what;
    const char* xml;
    const char* tree;
};

TEST(XMLParserTest, ReadsEachFormIntoItsGoldenTree) {
    // Unfinished elements stay in the tree. In the second row <c/> opens an element named "c/",
    // the closing tag of a then closes that one, and a itself is still open at the end of the
    // input; its text and children are in the golden tree all the same.
    const TreeCase cases[] = {
        {"a sheet with a declaration and a comment",
         "<?xml version=\"1.0\"?>\n<!-- texts -->\n<entries><entry name=\"A\">one</entry><entry name=\"B\">two</entry>"
         "</entries>",
         "{|\"\n\n\"|entries:[{entries|\"\"|entry:[{entry|\"one\"|@name=\"A\"}{entry|\"two\"|@name=\"B\"}]}]}"},
        {"text around children is appended piecewise, indentation and line breaks kept",
         "<a>\n  x<b>in</b>\n  y<c/></a>", "{|\"\"|a:[{a|\"\n  x\n  y\"|b:[{b|\"in\"}]|c/:[{c/|\"\"}]}]}"},
        {"blanks around the equals sign lose the value and read the quoted part as a new attribute",
         "<e a = \"v\">t</e>", "{|\"\"|e:[{e|\"t\"|@\"v\"=\"\"|@a=\"\"}]}"},
        {"an unquoted value reads as empty", "<e a=v b=\"w\">t</e>", "{|\"\"|e:[{e|\"t\"|@a=\"\"|@b=\"w\"}]}"},
        {"single quotes are plain characters", "<e a='v'/>", "{|\"\"|e:[{e|\"\"|@a=\"\"}]}"},
        {"quotes keep angle brackets and slashes in a value", "<e a=\"<b/>\" />",
         "{|\"\"|e:[{e|\"\"|@a=\"<b/>\"}]}"},
        {"character data keeps < and & verbatim", "<e>a<![CDATA[<b> & c]]>d</e>",
         "{|\"\"|e:[{e|\"a<b> & cd\"}]}"},
        {"references are not decoded", "<e>&lt;&amp;</e>", "{|\"\"|e:[{e|\"&lt;&amp;\"}]}"},
        {"a name followed directly by /> opens an element named with the slash; the next closing tag closes it",
         "<a><br/>x</a>y</r>", "{|\"\"|a:[{a|\"y\"|br/:[{br/|\"x\"}]}]}"},
        {"a blank before /> closes the element", "<a><br />x</a>", "{|\"\"|a:[{a|\"x\"|br:[{br|\"\"}]}]}"},
        {"closing tags are not matched against the open element", "<a><b>t</c>u</d>",
         "{|\"\"|a:[{a|\"u\"|b:[{b|\"t\"}]}]}"},
        {"a document type declaration runs as a comment to the next -->",
         "<!DOCTYPE x><a>lost</a><!-- end --><b>kept</b>", "{|\"\"|b:[{b|\"kept\"}]}"},
        {"a processing instruction inside a comment starts one, and the comment resumes",
         "<!-- <?pi ?> --><a>t</a>", "{|\"\"|a:[{a|\"t\"}]}"},
        {"text after the last tag is not stored", "<a>t</a>tail", "{|\"\"|a:[{a|\"t\"}]}"},
        {"> outside a tag is text", "<a>1 > 0</a>", "{|\"\"|a:[{a|\"1 > 0\"}]}"},
        {"a tab is part of a name", "<a\tb>t</a>", "{|\"\"|a\tb:[{a\tb|\"t\"}]}"},
        {"a > while the name is still empty is part of the name", "<><a>t</a>", "{|\"\"|><a:[{><a|\"t\"}]}"},
    };
    // Each row gets a parser of its own, so nothing carries over from the row before, and a
    // mismatch does not stop the rows after it.
    for (const TreeCase& c : cases) EXPECT_EQ(Dump(XMLParser().Parse(c.xml)), c.tree) << c.what;
}

TEST(XMLParserTest, ElementsNamedLikeReservedKeysStayApartFromThem) {
    // The blank in <_name /> matters: without it the element would be named "_name/" and stay
    // open, and the <@a> after it would become its child.
    const XMLNode root = XMLParser().Parse("<e a=\"1\">own<_text>x</_text><_name /><@a>y</@a></e>");
    const XMLNode* e = root.GetNode("e>0");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*e->name(), "e");
    EXPECT_EQ(e->text(), "own");
    EXPECT_EQ(*e->attribute("a"), "1");
    // children() looks among child elements only and takes the full name, so "@a" finds the
    // element called that, while attribute() takes the name without the sign.
    ASSERT_NE(e->children("_text"), nullptr);
    EXPECT_EQ(e->children("_text")->front()->text(), "x");
    EXPECT_EQ(e->children("@a")->front()->text(), "y");
    EXPECT_EQ(*e->GetValue("_text"), "own") << "a path's reserved key reads the element's own text";
    EXPECT_EQ(*e->GetValue("@a"), "1");
    EXPECT_EQ(*e->GetValue("_name"), "e");
}

TEST(XMLParserTest, AnExtraClosingTagEndsTheReadingAndKeepsWhatWasRead) {
    LogCapture log;
    // The first closing tag returns to the root; the second has nothing left to close, so reading
    // stops there and b does not appear.
    const XMLNode root = XMLParser().Parse("<a>t</a></a><b>never</b>");
    EXPECT_EQ(Dump(root), "{|\"\"|a:[{a|\"t\"}]}");
    EXPECT_TRUE(log.Contains("a closing tag with no open element", LogLevel::Warning));
    // The blank before the slash has already closed a, so even a single closing tag is one too
    // many here.
    EXPECT_EQ(Dump(XMLParser().Parse("<a /></b>")), "{|\"\"|a:[{a|\"\"}]}");
}

TEST(XMLParserTest, DeepAndHugeInputsAreCutOffSafely) {
    LogCapture log;
    std::string deep;
    // None of these elements is closed, so each one nests inside the one before.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    const XMLNode root = XMLParser().Parse(deep);
    const XMLNode* node = &root;
    int depth = 0;
    // Goes down by loop, not with the recursive Dump, and ends at the first element without a
    // child named a. The root is not counted, so depth is the number of elements kept.
    while (const XMLNodeList* list = node->children("a")) {
        node = list->front().get();
        ++depth;
    }
    EXPECT_EQ(depth, XMLParser::MaxDepth);
    EXPECT_TRUE(log.Contains("nested deeper than", LogLevel::Warning));

    // The blanks alone are one byte over the limit, and the two tags add seven. Such input is
    // refused whole: the result is a bare root, not a tree cut short as with deep nesting.
    const std::string huge(XMLParser::MaxInputBytes + 1, ' ');
    EXPECT_EQ(Dump(XMLParser().Parse("<a>" + huge + "</a>")), "{|\"\"}");
    EXPECT_TRUE(log.Contains("XMLParser: refused", LogLevel::Error));
}

TEST(XMLParserTest, PathsWalkKeysAndIndicesEndOnATextTheyRunPastAndInNothingPastTheTree) {
    const XMLNode root =
        XMLParser().Parse("<entries><entry name=\"A\">one</entry><entry name=\"B\">two</entry></entries>");
    // Names and indices alternate: the list of entries, its first element, that element's entry
    // list, the second entry, then its name attribute, which is "B".
    EXPECT_EQ(*root.GetValue("entries>0>entry>1>@name"), "B");
    EXPECT_EQ(*root.GetValue("entries>0>entry>0>_text"), "one");
    ASSERT_NE(root.GetNodeList("entries>0>entry"), nullptr);
    EXPECT_EQ(root.GetNodeList("entries>0>entry")->size(), 2u) << "a path that ends on a list returns the list";

    struct Miss {
        const char* path;
        // The part the log must report as walked, with a ">" before each step that succeeded; it
        // is empty when the first step already fails.
        const char* walked;
    };
    // A path that runs on past a text ends on that text.
    const Miss pastTexts[] = {
        {"entries>0>entry>0>_text>more", ">entries>0>entry>0>_text"},
        {"entries>0>entry>1>@name>0>deeper", ">entries>0>entry>1>@name"},
    };
    for (const Miss& m : pastTexts) {
        // A fresh capture for each row keeps an earlier row's message from satisfying this row's
        // check.
        LogCapture log;
        const XMLNode::Value value = root.GetObject(m.path);
        // The variant holds a pointer to a string inside the tree, so get_if gives a pointer to
        // that pointer, or null if something else was found. The tree must outlive the value.
        const std::string* const* text = std::get_if<const std::string*>(&value);
        ASSERT_NE(text, nullptr) << m.path;
        // The row through @name walks to the second entry, "B"; the other ends on the first
        // entry's text, "one".
        EXPECT_EQ(**text, std::string(m.path).find("@name") != std::string::npos ? "B" : "one") << m.path;
        EXPECT_TRUE(log.Contains(std::string("xml path search truncated. Wanted: ") + m.path + " got: " + m.walked,
                                 LogLevel::Log))
            << m.path;
    }
    EXPECT_EQ(*root.GetValue("entries>0>entry>0>_text>more"), "one");

    // The failing step and what follows it are not in the walked part: index 2 in a list of two
    // stops at ">entries>0>entry". An index must be a whole number in range, so "1x" is not read
    // as 1.
    const Miss misses[] = {
        {"entries>0>entry>2>@name", ">entries>0>entry"},               // index out of range
        {"entries>0>entry>-1", ">entries>0>entry"},
        {"entries>0>entry>1x", ">entries>0>entry"},
        {"entries>0>entry>", ">entries>0>entry"},
        {"entries>0>nothing", ">entries>0"},
        {"_name", ""},  // the root has no name
    };
    for (const Miss& m : misses) {
        LogCapture log;
        // Holding nothing at all sets these misses apart from the paths above, which still give
        // the text they ran past.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(root.GetObject(m.path))) << m.path;
        EXPECT_TRUE(log.Contains(std::string("xml path search truncated. Wanted: ") + m.path + " got: " + m.walked,
                                 LogLevel::Log))
            << m.path;
    }

    LogCapture log;
    // Asking for the wrong kind of result gives null and is logged as an error, while a path that
    // misses is logged at the ordinary level; hence the two errors counted below.
    EXPECT_EQ(root.GetValue("entries>0"), nullptr) << "a list is not a value";
    EXPECT_EQ(root.GetNode("entries>0>entry>0>@name"), nullptr) << "a text is not a node";
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

struct JsonCase {
    const char* what;
    const char* json;
    const char* table;
};

TEST(JSONTest, ReadsEachFormIntoItsGoldenTable) {
    // Every scalar is kept as text, so a number prints in quotes with its leading blank. Keys
    // print in the table's order and not as read: b comes before l in the row where l is read
    // first.
    const JsonCase cases[] = {
        {"strings, and numbers kept with their blanks", "{\"a\":\"x\",\"n\": 12,\"t\":true}",
         "{'a':'x';'n':' 12';'t':'true';}"},
        {"nesting of tables and lists", "{\"l\":[1,[2,3],{\"k\":\"v\"}],\"o\":{\"p\":{\"q\":\"r\"}}}",
         "{'l':['1',['2','3',],{'k':'v';},];'o':{'p':{'q':'r';};};}"},
        {"an empty string is a value; the mark a key's string leaves puts one in a list opened right after it",
         "{\"e\":\"\",\"l\":[],\"m\":[\"\"],\"n\":[1,[]]}", "{'e':'';'l':['',];'m':['',];'n':['1',[],];}"},
        {"a closing bracket followed by a comma stores nothing more", "{\"l\":[\"a\"],\"b\":\"c\"}",
         "{'b':'c';'l':['a',];}"},
        {"no escapes: a backslash stays in the text", "{\"a\":\"x\\y\"}", "{'a':'x\\y';}"},
        {"a repeated key takes the later value", "{\"a\":\"1\",\"a\":\"2\"}", "{'a':'2';}"},
        {"a closing bracket with nothing open ends the reading", "{\"a\":\"1\"}],\"b\":\"2\"}", "{'a':'1';}"},
        {"unclosed containers keep what was read", "{\"a\":{\"b\":[\"c\"", "{'a':{'b':['c',];};}"},
        {"too short to hold anything", "{", "{}"},
    };
    // The texts are compared whole, so a separator or a stray empty item makes a row fail.
    for (const JsonCase& c : cases) EXPECT_EQ(Dump(JSON::ParseJSON(c.json)), c.table) << c.what;
}

TEST(JSONTest, DeepNestingIsCutOffSafely) {
    LogCapture log;
    // One table holds 100000 opened lists, and the single brace at the end closes none of them
    // properly.
    const std::string deep = "{\"a\":" + std::string(100000, '[') + "}";
    const JsonTable table = JSON::ParseJSON(deep);
    const JsonValue* value = table.Find("a");
    int depth = 0;
    while (value && value->list()) {
        ++depth;
        // Follows the first item of each list; an empty list or an item that is not a list ends
        // the walk.
        value = value->list()->items.empty() ? nullptr : &value->list()->items.front();
    }
    // Counting starts at the value of "a", so the limit is met by the lists alone, without the
    // table around them.
    EXPECT_EQ(depth, JSON::MaxDepth);
    EXPECT_TRUE(log.Contains("nested deeper than", LogLevel::Warning));
}

}  // namespace
