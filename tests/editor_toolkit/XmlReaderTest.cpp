/*
 * Runs XML texts through the parser and compares the resulting tree, error text and side records
 * with expected values. Doc does the work for the tests that parse: its constructor copies the
 * input and parses the copy, and its destructor frees the tree, so the root and its strings may be
 * used only while the Doc is in scope. A failed parse still yields a root, with the reason in its
 * errorText, which is why the tests read that text instead of testing the pointer. The
 * table-driven tests make a new Doc for each case, so entities, budgets and instruction records do
 * not carry over. The last test builds nodes by hand and calls the insertion function directly.
 */
#include "editor_toolkit/XmlReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A parsed document over a heap copy of exactly the input's bytes (no
// terminator), so that AddressSanitizer sees any read or write past its end.
struct Doc
{
    // An empty input still gets a one-byte buffer, while the length handed to the parser stays 0,
    // so there is an address to pass but nothing that may be read.
    explicit Doc(const std::string& input) : buffer(new char[input.size() ? input.size() : 1])
    {
        std::memcpy(buffer.get(), input.data(), input.size());
        root = parseXmlText(buffer.get(), input.size());
    }
    // The body runs before the members are destroyed, so the tree is freed while the buffer still
    // exists. Strings that the parser left in place may point into that buffer.
    ~Doc() { freeXmlTree(root); }
    // A copy would hold the same root and free it a second time.
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    // Empty after a successful parse. The root is used without a null check, so this relies on
    // parseXmlText returning one for failed input too.
    std::string error() const { return root->errorText; }

    std::unique_ptr<char[]> buffer;
    XmlRoot* root = nullptr;
};

using Attribute = std::tuple<std::string, std::string, char>;

// Flattens a node's attribute array into (name, value, flag) tuples. The array holds name and
// value in turn, then a null in place of a name, then a string with one flag character per
// attribute. For x="1" that is "x", "1", null, flags: the loop stops at n = 1 because list[2] is
// null, and the flags are at list[3].
std::vector<Attribute> attributesOf(const XmlNode* node)
{
    std::vector<Attribute> out;
    char** list = node->attributes;
    size_t n = 0;
    while (list[2 * n])
        ++n;
    // With no attributes the slot behind the null is not read; the node then points to the shared
    // empty list, and an empty string stands in for the flags.
    const char* flags = n ? list[2 * n + 1] : "";
    EXPECT_EQ(std::strlen(flags), n);
    for (size_t i = 0; i < n; ++i)
        out.emplace_back(list[2 * i], list[2 * i + 1], flags[i]);
    return out;
}

// Follows the ordered links, which join the children in document order whatever their names. The
// sibling links would skip repeated names.
std::vector<std::string> orderedNames(const XmlNode* parent)
{
    std::vector<std::string> names;
    for (const XmlNode* n = parent->child; n; n = n->ordered)
        names.emplace_back(n->name);
    return names;
}

// Builds the full message as the parser words it, with the line number counted from 1.
std::string withLine(int line, const std::string& message)
{
    return "[error near line " + std::to_string(line) + "]: " + message;
}

TEST(XmlReader, ErrorTexts)
{
    // Long enough to overflow the message. The text before the name takes 35 characters, 21 for
    // the line prefix and 14 for "unclosed tag <", so 92 of the 200 letters survive the cut at 127
    // and the closing bracket is lost.
    const std::string longName(200, 'n');
    struct Case
    {
        std::string input;
        std::string error;
    };
    const Case cases[] = {
        {"", withLine(1, "root tag missing")},
        {"no markup at all", withLine(1, "root tag missing")},
        {"<!-- only a comment -->", withLine(1, "root tag missing")},
        {"<a></b>", withLine(1, "unexpected closing tag </b>")},
        {"<a>\n\n</b>", withLine(3, "unexpected closing tag </b>")},
        {"<a/><b/>", withLine(1, "markup outside of root element")},
        {"<a/>\n<a/>", withLine(2, "markup outside of root element")},
        {"<a/></a>", withLine(1, "unexpected closing tag </a>")},
        {"<a><b></a>", withLine(1, "unexpected closing tag </a>")},
        {"<a><b>", withLine(1, "unclosed tag <b>")},
        {"<a>", withLine(1, "unclosed tag <a>")},
        {"<a>\ntext", withLine(1, "unclosed tag <a>")},
        {"<a></a\n", withLine(1, "missing >")},
        {"<a x=1", withLine(1, "missing >")},
        {"<a/ ></a>", withLine(1, "missing >")},
        {"<a x=\"1></a>", withLine(1, "missing \"")},
        {"<a>\n<b x='1/></a>", withLine(2, "missing '")},
        {"<a><1/></a>", withLine(1, "unexpected <")},
        {"<a>< b/></a>", withLine(1, "unexpected <")},
        {"<a><!-- x -- y --></a>", withLine(1, "unclosed <!--")},
        {"<a><!-- x </a>", withLine(1, "unclosed <!--")},
        {"<a><![CDATA[x</a>", withLine(1, "unclosed <![CDATA[")},
        {"<!DOCTYPE a [<!ENTITY e 'x'> <a/>", withLine(1, "unclosed <!DOCTYPE")},
        {"<!DOCTYPE a", withLine(1, "unclosed <!DOCTYPE")},
        {"<a><?pi x</a>", withLine(1, "unclosed <?")},
        {"<!DOCTYPE a [<!ENTITY e \"&e;\">]><a/>", withLine(1, "circular entity declaration &e;")},
        {"<!DOCTYPE a [\n<!ENTITY x \"&y;\">\n<!ENTITY y \"-&x;-\">]><a/>",
         withLine(3, "circular entity declaration &y;")},
        {"<!DOCTYPE a [<!ATTLIST]><a/>", withLine(1, "unclosed <!ATTLIST")},
        {"<!DOCTYPE a [<!ATTLIST a v (x|y>]><a/>", withLine(1, "malformed <!ATTLIST")},
        {"<!DOCTYPE a [<!ATTLIST a v CDATA oops>]><a/>", withLine(1, "malformed <!ATTLIST")},
        {"<!DOCTYPE a [<!ATTLIST a v CDATA \"open>]><a/>", withLine(1, "malformed <!ATTLIST")},
        // The message is cut to 127 characters.
        {"<" + longName + ">",
         withLine(1, "unclosed tag <" + longName + ">").substr(0, 127)},
    };
    for (const Case& c : cases) {
        Doc doc(c.input);
        EXPECT_EQ(doc.error(), c.error) << "input: " << c.input;
    }
}

TEST(XmlReader, WellFormedDocumentsParse)
{
    struct Case
    {
        std::string input;
        std::string rootName;
        std::vector<std::string> children;
    };
    // Each document is complete, so besides the names the loop can check that no element is left
    // open and that the root has no text of its own.
    const Case cases[] = {
        // The last character is the end character and may be the final '>'.
        {"<a></a>", "a", {}},
        {"<a/>", "a", {}},
        {"<ui><nPage/><b></b><c/></ui>\n", "ui", {"nPage", "b", "c"}},
        // Declaration, comments and text outside the root leave no trace.
        {"<?xml version=\"1.0\"?>\nlead <!-- c --><a><!-- inner --><b/></a> tail <!-- d -->\n", "a", {"b"}},
        {"<!DOCTYPE a>\n<a/>", "a", {}},
        {"<!DOCTYPE a [<!ENTITY e 'x'> <!ELEMENT a ANY>]>\n<a/>", "a", {}},
        // White space after an end tag's name is accepted up to the end.
        {"<a><b></b  ></a >\n", "a", {"b"}},
        {"<_x:y\t\r\n/>", "_x:y", {}},
        {"<\xC3\xA9t\xC3\xA9/>", "\xC3\xA9t\xC3\xA9", {}},
    };
    for (const Case& c : cases) {
        Doc doc(c.input);
        EXPECT_EQ(doc.error(), "") << c.input;
        // This must stop the test, since building a std::string from a null name is undefined.
        ASSERT_NE(doc.root->name, nullptr) << c.input;
        EXPECT_EQ(std::string(doc.root->name), c.rootName) << c.input;
        // current is the innermost element still open; it is null again once the root's end tag
        // has been read.
        EXPECT_EQ(doc.root->current, nullptr) << c.input;
        EXPECT_EQ(doc.root->parent, nullptr);
        EXPECT_EQ(orderedNames(doc.root), c.children) << c.input;
        // An element without text has an empty string, not a null pointer, which EXPECT_STREQ
        // would tell apart.
        EXPECT_STREQ(doc.root->text, "") << c.input;
    }
}

TEST(XmlReader, LinksOfChildrenTextAndOffsets)
{
    {
        Doc doc("<a>x<b/>y<c/>z</a>");
        ASSERT_EQ(doc.error(), "");
        XmlNode* b = doc.root->child;
        ASSERT_NE(b, nullptr);
        XmlNode* c = b->ordered;
        ASSERT_NE(c, nullptr);
        // The three pieces around the children are joined into one string on the parent; where
        // each child stood is kept in its offset.
        EXPECT_STREQ(doc.root->text, "xyz");
        // Joining the pieces needs storage outside the input, which the flag records so that the
        // text is freed with the tree.
        EXPECT_TRUE(doc.root->flags & kXmlTextOwned);
        EXPECT_STREQ(b->name, "b");
        EXPECT_STREQ(c->name, "c");
        // The offset counts the characters of the parent's text that come before the child: "x"
        // before b gives 1, "xy" before c gives 2.
        EXPECT_EQ(b->offset, 1u);
        EXPECT_EQ(c->offset, 2u);
        // sibling leads to the first child of another name, while next leads to the following
        // child of the same name. With one b and one c, only sibling is set.
        EXPECT_EQ(b->sibling, c);
        EXPECT_EQ(b->next, nullptr);
        EXPECT_EQ(c->ordered, nullptr);
        EXPECT_EQ(b->parent, doc.root);
        EXPECT_EQ(c->parent, doc.root);
    }
    {
        // There is no text here, so the children share offset 0 and their order rests on later
        // ones being put behind earlier ones of equal offset.
        Doc doc("<a><b/><c/><b/><d><e/></d><c/></a>");
        ASSERT_EQ(doc.error(), "");
        EXPECT_EQ(orderedNames(doc.root), (std::vector<std::string>{"b", "c", "b", "d", "c"}));
        XmlNode* b1 = doc.root->child;
        XmlNode* c1 = b1->ordered;
        XmlNode* b2 = c1->ordered;
        XmlNode* d = b2->ordered;
        XmlNode* c2 = d->ordered;
        // Same-name chains and one head per name group.
        EXPECT_EQ(b1->next, b2);
        EXPECT_EQ(b2->next, nullptr);
        EXPECT_EQ(c1->next, c2);
        // The sibling chain runs over the first element of each name, so it goes b1, c1, d and
        // passes over b2 and c2.
        EXPECT_EQ(b1->sibling, c1);
        EXPECT_EQ(c1->sibling, d);
        EXPECT_EQ(d->sibling, nullptr);
        // b2 is not the first of its name, so it is reached through b1's next and carries no
        // sibling link.
        EXPECT_EQ(b2->sibling, nullptr);
        ASSERT_NE(d->child, nullptr);
        EXPECT_STREQ(d->child->name, "e");
        EXPECT_EQ(d->child->parent, d);
        EXPECT_EQ(doc.root->text[0], 0);
    }
}

TEST(XmlReader, TreeBuiltSoFarSurvivesAnError)
{
    // The quote opened in d's attribute is never closed, so parsing stops inside that start tag,
    // on the second line.
    Doc doc("<a><b><c/>\n<d x=\"1></b></a>");
    EXPECT_EQ(doc.error(), withLine(2, "missing \""));
    ASSERT_STREQ(doc.root->name, "a");
    XmlNode* b = doc.root->child;
    ASSERT_NE(b, nullptr);
    // b had been opened but not closed when the error came, so it remains the current element.
    EXPECT_EQ(doc.root->current, b);
    // The child completed before the error is kept, and the element whose start tag failed is not
    // linked in.
    EXPECT_EQ(orderedNames(b), std::vector<std::string>{"c"});
}

TEST(XmlReader, AttributeLists)
{
    // The flag of a value that still lies in the parsed text, against owned below for one that had
    // to move to storage of its own.
    const char in = ' ';
    const char owned = static_cast<char>(kXmlTextOwned);
    struct Case
    {
        std::string tag;
        std::vector<Attribute> attributes;
    };
    // Numeric references are written as UTF-8. &#99999999999; gives the same six bytes as
    // &#x7FFFFFFF;, so an oversized number ends at that limit, and &#-191; gives A, because the
    // low byte of -191 is 256 - 191 = 65. A reference to zero, one without digits and one without
    // its semicolon stay as written. In the last case CR LF counts as one line end and so leaves
    // one space, not two.
    const Case cases[] = {
        {"<a/>", {}},
        // Unquoted values become empty attributes of their own.
        {"<a x=0/>", {{"x", "", in}, {"0", "", in}}},
        {"<nGroup tag=kGUIPanel x=0 y=25 width=776 height=110 pagenumber=1>",
         {{"tag", "", in}, {"kGUIPanel", "", in}, {"x", "", in}, {"0", "", in}, {"y", "", in},
          {"25", "", in}, {"width", "", in}, {"776", "", in}, {"height", "", in}, {"110", "", in},
          {"pagenumber", "", in}, {"1", "", in}}},
        {"<a hide/>", {{"hide", "", in}}},
        {"<a hide x='1'>", {{"hide", "", in}, {"x", "1", in}}},
        {"<a x \"1\"/>", {{"x", "1", in}}},
        {"<a x==\"1\"/>", {{"x", "1", in}}},
        {"<a a=b=c/>", {{"a", "", in}, {"b", "", in}, {"c", "", in}}},
        {"<a x='say \"hi\"' y=\"it's\"/>", {{"x", "say \"hi\"", in}, {"y", "it's", in}}},
        // References in values.
        {"<a v=\"1&amp;2\"/>", {{"v", "1&2", in}}},
        {"<a v='&#x41;'/>", {{"v", "A", in}}},
        // &lt; first becomes the longer &#60;, so the value moves; &quot; is
        // not shorter than &#34; and stays in place.
        {"<a v=\"&lt;\" w=\"&gt;\" x=\"&quot;&apos;\"/>",
         {{"v", "<", owned}, {"w", ">", owned}, {"x", "\"'", in}}},
        {"<a v=\"&#233;|&#x20AC;|&#x1F600;|&#-191;\"/>",
         {{"v", "\xC3\xA9|\xE2\x82\xAC|\xF0\x9F\x98\x80|A", in}}},
        {"<a v=\"&#x7FFFFFFF;\" w=\"&#99999999999;\"/>",
         {{"v", "\xFD\xBF\xBF\xBF\xBF\xBF", in}, {"w", "\xFD\xBF\xBF\xBF\xBF\xBF", in}}},
        {"<a v=\"&# 65;&#+66;&#x0x43;&#X44;\"/>", {{"v", "AB" "C" "&#X44;", in}}},
        {"<a v=\"&#0;&#;&#65\"/>", {{"v", "&#0;&#;&#65", in}}},
        {"<a v=\"&unknown; & &amp\"/>", {{"v", "&unknown; & &amp", in}}},
        // White space in a value becomes a space; line ends first become LF.
        {"<a v=\"p\tq\r\nr\rs\"/>", {{"v", "p q r s", in}}},
    };
    // The error text is not compared, because some of the tags are never closed; the attributes
    // must be right even so.
    for (const Case& c : cases) {
        Doc doc(c.tag);
        // Cuts the expected name out of the tag, from behind the "<" to the first space, slash or
        // ">". In the nGroup case the space is at index 7, which gives 7 - 1 = 6 characters.
        EXPECT_STREQ(doc.root->name, c.tag.substr(1, c.tag.find_first_of(" />", 1) - 1).c_str());
        EXPECT_EQ(attributesOf(doc.root), c.attributes) << c.tag;
        if (c.attributes.empty()) {
            // Compares addresses: an element without attributes shares one static list instead of
            // having its own, so freeing code must not release that list.
            EXPECT_EQ(doc.root->attributes, xmlEmptyList);
        }
    }
}

TEST(XmlReader, CharacterData)
{
    struct Case
    {
        std::string input;
        std::string text;
    };
    // A predefined reference is replaced once and the result is not read again, so &amp;lt; ends
    // as &lt; and not as "<". Text inside a child belongs to the child and is missing from the
    // parent's.
    const Case cases[] = {
        {"<a>a&amp;lt;b</a>", "a&lt;b"},
        {"<a>x&lt;y&gt;z</a>", "x<y>z"},
        {"<a>one\r\ntwo\rthree\n</a>", "one\ntwo\nthree\n"},
        {"<a> \t keep  spaces </a>", " \t keep  spaces "},
        {"<a>&#65;&#x42;&#0;&#67</a>", "AB&#0;&#67"},
        // CDATA is taken as it stands, in order with the text around it.
        {"<a>1<![CDATA[<&amp;>]]>2</a>", "1<&amp;>2"},
        {"<a><![CDATA[x]]y]]></a>", "x]]y"},
        {"<a>p<b>inner</b>q<!-- c -->r</a>", "pqr"},
    };
    for (const Case& c : cases) {
        Doc doc(c.input);
        EXPECT_EQ(doc.error(), "") << c.input;
        EXPECT_EQ(std::string(doc.root->text), c.text) << c.input;
    }
    Doc nested("<a>p<b>inner</b>q</a>");
    ASSERT_NE(nested.root->child, nullptr);
    EXPECT_STREQ(nested.root->child->text, "inner");
    // A single piece without references needs no joining, so it stays in the parsed text and is
    // not owned.
    EXPECT_FALSE(nested.root->child->flags & kXmlTextOwned);
    EXPECT_EQ(nested.root->child->offset, 1u);
}

TEST(XmlReader, DeclaredEntities)
{
    struct Case
    {
        std::string input;
        std::string text;
        // The expected value of the root's one attribute, whose references are expanded under
        // rules that differ from those for text.
        std::string value;
    };
    // In the first case the replacement is longer than its reference, four characters for three,
    // so neither the text nor the value can be rewritten within its old space.
    const Case cases[] = {
        {"<!DOCTYPE a [<!ENTITY e \"wxyz\">]><a v='[&e;]'>&e;&e;</a>", "wxyzwxyz", "[wxyz]"},
        // References inside a replacement are expanded in turn.
        {"<!DOCTYPE a [<!ENTITY in 'i'><!ENTITY out '(&in;)'>]><a v='&out;'>&out;</a>", "(i)", "(i)"},
        // A character reference in an entity value is replaced at the
        // declaration; the result is scanned again where it is used.
        {"<!DOCTYPE a [<!ENTITY e \"&#38;lt;\">]><a v='&e;'>&e;</a>", "<", "<"},
        // Parameter entities are expanded inside entity values only.
        {"<!DOCTYPE a [<!ENTITY % p 'pp'><!ENTITY g \"-%p;-\">]><a v='%p;'>&g;</a>", "-pp-", "%p;"},
        // The first declaration of a name counts; the defaults come first.
        {"<!DOCTYPE a [<!ENTITY e '1'><!ENTITY e '2'><!ENTITY lt 'no'>]><a v='&lt;'>&e;</a>", "1", "<"},
        // External entities are not stored.
        {"<!DOCTYPE a [<!ENTITY x SYSTEM \"x.ent\"><!ENTITY y 'Y'>]><a v='&y;'>&x;</a>", "&x;", "Y"},
        // Declarations after an unread parameter-entity reference are not
        // read, unless the document is standalone.
        {"<!DOCTYPE a [%ext;<!ENTITY y 'Y'>]><a v='&y;'>t</a>", "t", "&y;"},
        {"<?xml version='1.0' standalone='yes'?><!DOCTYPE a [%ext;<!ENTITY y 'Y'>]><a v='&y;'>t</a>",
         "t", "Y"},
    };
    for (const Case& c : cases) {
        Doc doc(c.input);
        EXPECT_EQ(doc.error(), "") << c.input;
        EXPECT_EQ(std::string(doc.root->text), c.text) << c.input;
        // The next line takes element 0, so a list of another size has to end the test here.
        ASSERT_EQ(attributesOf(doc.root).size(), 1u) << c.input;
        EXPECT_EQ(std::get<1>(attributesOf(doc.root)[0]), c.value) << c.input;
    }
}

// Nested entities would expand exponentially (ten levels of ten references
// give 10^10 bytes); the expansion stops at a budget per document and the
// references beyond it stay as they are written.
TEST(XmlReader, EntityExpansionIsCapped)
{
    // Builds the declarations l0 to l10, each level from l1 up being ten references to the one
    // below.
    std::string input = "<!DOCTYPE a [<!ENTITY l0 'lol'>";
    for (int level = 1; level <= 10; ++level) {
        input += "<!ENTITY l" + std::to_string(level) + " '";
        for (int i = 0; i < 10; ++i)
            input += "&l" + std::to_string(level - 1) + ";";
        input += "'>";
    }
    input += "]><a v='&l10;'>&l10;&l10;</a>";
    Doc doc(input);
    EXPECT_EQ(doc.error(), "");
    const size_t textLength = std::strlen(doc.root->text);
    // Slot 0 holds the attribute's name and slot 1 its value.
    const size_t valueLength = std::strlen(doc.root->attributes[1]);
    // Text and value are added up because they draw on the same budget. The input's size is
    // allowed on top for characters that are copied without being expansions.
    EXPECT_LE(textLength + valueLength, kXmlEntityBudget + input.size());
    EXPECT_EQ(doc.root->entityBudget < 64, true);
    // An unexpanded reference must be left in the text, which shows that the budget stopped the
    // expansion.
    EXPECT_NE(std::string(doc.root->text).find("&l"), std::string::npos);

    // A parameter entity that refers to itself is not caught as circular; the
    // budget ends its expansion too, and is then spent for the document.
    Doc loop("<!DOCTYPE a [<!ENTITY % p '%p;'><!ENTITY g '%p;'>]><a>&g;&lt;</a>");
    EXPECT_EQ(loop.error(), "");
    // Each round replaces %p; with three characters again, so a remainder below 3 cannot pay for
    // another.
    EXPECT_LT(loop.root->entityBudget, 3u);
    // Even &lt; stays as written, since the predefined entities are paid for from the same budget.
    EXPECT_STREQ(loop.root->text, "&g;&lt;");
}

TEST(XmlReader, DeclaredAttributeTypesNormaliseValues)
{
    Doc doc("<!DOCTYPE a [\n"
            "<!ATTLIST a v NMTOKEN #IMPLIED\n"
            "            w CDATA #IMPLIED\n"
            "            k (x|y) 'x'\n"
            "            f CDATA #FIXED \"&amp;1\">\n"
            "<!ATTLIST b v NMTOKENS #REQUIRED>\n"
            "]>\n"
            "<a v=\"  p   q \" w=\"  p   q \" k=' y ' u=' z '><b v=\" m  n\"/></a>");
    EXPECT_EQ(doc.error(), "");
    const char in = ' ';
    // The token type of v and the enumerated type of k drop the outer spaces and reduce inner runs
    // to one. w is declared CDATA and keeps its spaces, and the undeclared u is treated in the
    // same way.
    EXPECT_EQ(attributesOf(doc.root),
              (std::vector<Attribute>{{"v", "p q", in}, {"w", "  p   q ", in}, {"k", "y", in}, {"u", " z ", in}}));
    ASSERT_NE(doc.root->child, nullptr);
    // Types are looked up by element as well as attribute: v is declared separately for b.
    EXPECT_EQ(attributesOf(doc.root->child), (std::vector<Attribute>{{"v", "m n", in}}));

    // The declared defaults are kept in the record, not added to elements.
    char*** lists = doc.root->attributeDefaults;
    ASSERT_NE(lists[0], nullptr);
    ASSERT_NE(lists[1], nullptr);
    EXPECT_EQ(lists[2], nullptr);
    // One record per element: its name, then groups of three with attribute name, default value
    // and type mark, closed by a null name. A null default, as in v's group, does not end the
    // record, so a reader has to step by three. The mark is a space for CDATA and "*" for other
    // types.
    char** a = lists[0];
    EXPECT_STREQ(a[0], "a");
    // v: no default, other type; w: CDATA #IMPLIED records nothing; k; f.
    EXPECT_STREQ(a[1], "v");
    EXPECT_EQ(a[2], nullptr);
    EXPECT_STREQ(a[3], "*");
    EXPECT_STREQ(a[4], "k");
    EXPECT_STREQ(a[5], "x");
    EXPECT_STREQ(a[6], "*");
    EXPECT_STREQ(a[7], "f");
    // References in a declared default are already expanded when it is recorded.
    EXPECT_STREQ(a[8], "&1");
    EXPECT_STREQ(a[9], " ");
    EXPECT_EQ(a[10], nullptr);
    EXPECT_STREQ(lists[1][0], "b");
}

TEST(XmlReader, ProcessingInstructions)
{
    // Instructions are grouped by target, in order of first appearance. The XML declaration sets
    // standalone and makes no group, so app comes first.
    Doc doc("<?xml version=\"1.0\" standalone = \"yes\"?><?app one?><a><?app  two ?><?other?></a><?app three?>");
    EXPECT_EQ(doc.error(), "");
    EXPECT_EQ(doc.root->standalone, 1);
    char*** lists = doc.root->instructions;
    ASSERT_NE(lists[0], nullptr);
    ASSERT_NE(lists[1], nullptr);
    EXPECT_EQ(lists[2], nullptr);
    // A group is the target, its data strings, a null, and then a string with one mark per
    // instruction: "<" for one before the root element, ">" for one inside or after it.
    char** app = lists[0];
    EXPECT_STREQ(app[0], "app");
    EXPECT_STREQ(app[1], "one");
    // White space between target and data is dropped, but a space before the closing "?>" is kept.
    EXPECT_STREQ(app[2], "two ");
    EXPECT_STREQ(app[3], "three");
    EXPECT_EQ(app[4], nullptr);
    EXPECT_STREQ(app[5], "<>>");
    EXPECT_STREQ(lists[1][0], "other");
    // An instruction without data records an empty string, because a null would end the group
    // early.
    EXPECT_STREQ(lists[1][1], "");
    EXPECT_STREQ(lists[1][3], ">");

    Doc notStandalone("<?xml version='1.0' standalone='no'?><a/>");
    EXPECT_EQ(notStandalone.root->standalone, 0);
    EXPECT_EQ(notStandalone.root->instructions[0], nullptr);
}

// Takes ints so that values above 0x7F can be listed without casts, and keeps zero bytes, at which
// a string built from a literal would end.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Writes a byte-order mark and then each 16-bit unit in the chosen order: U+20AC becomes 20 AC
// big-endian and AC 20 little-endian. Characters beyond U+FFFF are already two units in the
// u16string and need no special step.
std::string utf16(const std::u16string& text, bool bigEndian)
{
    std::string s = bigEndian ? bytes({0xFE, 0xFF}) : bytes({0xFF, 0xFE});
    for (char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        // The braces matter: they make a string of the two characters, whereas parentheses would
        // take the first as a repeat count.
        s += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return s;
}

TEST(XmlReader, Utf16Input)
{
    struct Case
    {
        std::string input;
        std::string error;
        std::string name;
        std::string text;
    };
    // The error cases at the end cover half a byte-order mark, a mark with nothing behind it and a
    // mark followed by half a unit; they must end in an ordinary error. Without a mark, the zero
    // byte after "<" cannot start a name, hence "unexpected <".
    const Case cases[] = {
        {bytes({0xFF, 0xFE, 0x3C, 0x00, 0x61, 0x00, 0x2F, 0x00, 0x3E, 0x00, 0x0A, 0x00}), "", "a", ""},
        // The final unit is read too: the last '>' is the end character.
        {utf16(u"<a>x</a>", false), "", "a", "x"},
        {utf16(u"<r v='\u00E9'>\u20AC\U0001F600</r>", true), "", "r", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {utf16(u"<r>\u00E9</r>", false) + bytes({0x0A}), "", "r", "\xC3\xA9"},
        // A surrogate without its partner is written on its own.
        {utf16(u"<r>x</r>", false) + bytes({0x00, 0xD8}), "", "r", "x"},
        // Without a byte-order mark the text is read as 8-bit text.
        {utf16(u"<a></a>", false).substr(2), withLine(1, "unexpected <"), "", ""},
        // Input that converts to nothing, or to no markup.
        {bytes({0xFF}), withLine(1, "root tag missing"), "", ""},
        {bytes({0xFE}), withLine(1, "root tag missing"), "", ""},
        {bytes({0xFF, 0xFE}), withLine(1, "root tag missing"), "", ""},
        {bytes({0xFE, 0xFF, 0x00}), withLine(1, "root tag missing"), "", ""},
        {bytes({0xFF, 0xFE, 0x41, 0x00}), withLine(1, "root tag missing"), "", ""},
    };
    for (const Case& c : cases) {
        Doc doc(c.input);
        EXPECT_EQ(doc.error(), c.error) << testing::PrintToString(c.input);
        // The name is null when parsing failed before a root element was opened, and is compared
        // as an empty string.
        EXPECT_EQ(doc.root->name ? std::string(doc.root->name) : "", c.name);
        EXPECT_EQ(std::string(doc.root->text), c.text);
    }
    // Three bytes of output per unit: the buffer grows beyond the input length.
    std::u16string euros(3000, u'\u20AC');
    std::string euroBytes;
    for (int i = 0; i < 3000; ++i)
        euroBytes += "\xE2\x82\xAC";
    // The input is 6016 bytes, with the mark and two bytes per unit, and converts to 9007 bytes:
    // 9000 for the euro signs and 7 for the tags.
    Doc grown(utf16(u"<r>" + euros + u"</r>", true));
    EXPECT_EQ(grown.error(), "");
    EXPECT_EQ(std::string(grown.root->text), euroBytes);

    Doc withValue(utf16(u"<r v='\u00E9'/>", false));
    ASSERT_EQ(withValue.error(), "");
    EXPECT_EQ(std::get<1>(attributesOf(withValue.root)[0]), "\xC3\xA9");
    EXPECT_NE(withValue.root->convertedText, nullptr);
    // After a conversion the parser works on the root's own converted text, not on the caller's
    // buffer.
    EXPECT_EQ(withValue.root->workStart, withValue.root->convertedText);
}

TEST(XmlReader, FreeingNeedsNoDeepRecursion)
{
    // Far more levels than a call per level would be likely to survive on a normal stack. The
    // siblings inside the innermost element add a long chain of one name.
    const int depth = 200000;
    const int siblings = 3000;
    std::string input;
    for (int i = 0; i < depth; ++i)
        input += "<e>";
    for (int i = 0; i < siblings; ++i)
        input += "<s/>";
    for (int i = 0; i < depth; ++i)
        input += "</e>";
    // The destructor at the end of the test is part of the check: a stack overflow while freeing
    // the tree would end the program.
    Doc doc(input);
    EXPECT_EQ(doc.error(), "");
}

// The parser always inserts at growing offsets; inserting in front of
// elder siblings keeps both chains in offset order.
TEST(XmlReader, InsertionOutOfOrder)
{
    // Zeroed nodes start without links. They live on the stack, so they are never passed to
    // freeXmlTree.
    XmlNode parent{};
    char b[] = "b", c[] = "c";
    XmlNode b5{}, c5{}, b2{};
    b5.name = b;
    c5.name = c;
    b2.name = b;
    insertXmlNode(&b5, &parent, 5);
    // Of equal offsets, the node inserted later goes behind, so c5 follows b5.
    insertXmlNode(&c5, &parent, 5);
    insertXmlNode(&b2, &parent, 2);
    EXPECT_EQ(parent.child, &b2);
    EXPECT_EQ(b2.ordered, &b5);
    EXPECT_EQ(b5.ordered, &c5);
    EXPECT_EQ(b2.next, &b5);
    // b2 now comes first among the b nodes and takes over the link to the c group; b5 has to lose
    // it, or the c group would be reachable from two places.
    EXPECT_EQ(b2.sibling, &c5);
    EXPECT_EQ(b5.sibling, nullptr);
    EXPECT_EQ(b5.next, nullptr);
}

} // namespace
