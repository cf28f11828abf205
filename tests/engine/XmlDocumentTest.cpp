// The XML document reader: the document element, nodes in order, attributes in order, and refused documents.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/XmlDocument.h"

namespace {

// Parses short documents from strings and walks the node tree that comes out. A good document is
// checked from its top-level nodes down to attributes, children and text; a refused one must leave
// no document element and a filled error.
TEST(XmlDocumentTest, ReadsTheDocumentElementEvenWithATrailingComment) {
    Engine::XmlDocument document;
    ASSERT_TRUE(document.Parse("<?xml version=\"1.0\"?>\n<!-- head -->\n<Root a=\"1\" b=\"two\">"
                               "<First x=\"y\"/><!-- inside -->text<Second/></Root>\n<!-- tail -->"));
    const Engine::XmlNode* root = document.documentElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Root");
    // The three are the head comment, the root and the tail comment; the XML declaration and the
    // line breaks between them don't count.
    EXPECT_EQ(document.topLevelNodes().size(), 3u);
    EXPECT_FALSE(document.topLevelNodes().back()->isElement());

    ASSERT_EQ(root->attributes().size(), 2u);
    EXPECT_EQ(root->attributes()[0].name, "a");
    EXPECT_EQ(root->attributes()[1].value, "two");
    ASSERT_NE(root->Attribute("b"), nullptr);
    EXPECT_EQ(root->Attribute("missing"), nullptr);

    ASSERT_EQ(root->childNodes().size(), 4u);
    EXPECT_EQ(root->childNodes()[1]->kind(), Engine::XmlNode::Kind::Comment);
    EXPECT_EQ(root->childNodes()[2]->kind(), Engine::XmlNode::Kind::Text);
    const auto elements = root->ChildElements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0]->name(), "First");
    EXPECT_EQ(elements[1]->name(), "Second");
    // The comment's text is left out, so only the text node remains.
    EXPECT_EQ(root->InnerText(), "text");
}

TEST(XmlDocumentTest, RefusesMalformedAndTooDeepDocuments) {
    std::string nested;
    // The tags are balanced, so the depth, ten past the limit, is the only reason to refuse this
    // one.
    for (int i = 0; i < Engine::XmlDocument::MaxDepth + 10; ++i) nested += "<a>";
    for (int i = 0; i < Engine::XmlDocument::MaxDepth + 10; ++i) nested += "</a>";
    for (const std::string& text : {std::string("<Root><Open></Root>"), std::string(""), std::string("plain"), nested}) {
        // The nested text is long, so only its first 40 characters label a failure.
        SCOPED_TRACE(text.substr(0, 40));
        Engine::XmlDocument document;
        EXPECT_FALSE(document.Parse(text));
        EXPECT_EQ(document.documentElement(), nullptr);
        EXPECT_FALSE(document.error().empty());
    }
}

}  // namespace
