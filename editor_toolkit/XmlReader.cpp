/*
 * Parses a text buffer into a tree of nodes in place: names and strings that need no new block
 * point into the buffer, whose markup is overwritten with NUL bytes. parseXmlText makes the
 * record, converts UTF-16 input and runs Parser, whose handlers call openXmlTag,
 * addXmlCharacterData and closeXmlTag to move root->current down and up the tree. decodeXmlText
 * returns either its input or a new block; ownership flags, or the work area's address range, tell
 * freeXmlTree which strings to free. Parse errors land in errorText, while running out of memory
 * throws.
 */
#include "editor_toolkit/XmlReader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Stands for an attribute list without entries and is recognised by its address, so it must not
// reach realloc or free. Cast to another type, it is also the starting value of the default and
// instruction tables.
char* xmlEmptyList[1] = {nullptr};

namespace {

// The shared empty text of nodes and values: never written, never freed.
char xmlEmptyString[1] = {0};

// The five predefined entities. Their replacements are character references,
// so a replaced text scanned again yields the one character and nothing that
// follows it is expanded (&amp;lt; gives &lt;).
const char* const kDefaultEntities[] = {
    "lt;", "&#60;", "gt;", "&#62;", "quot;", "&#34;", "apos;", "&#39;", "amp;", "&#38;"};
// Counts pairs, so these literals fill the first 10 slots of a record's entity table.
// freeRecordTables starts behind them because they are not heap blocks.
constexpr size_t kDefaultEntityCount = 5;

// Type codes of declared attributes; they double as decode modes.
char kTypeCdata[] = " ";
// parseAttlistDeclaration compares these arrays by address, and their first character goes to
// decodeXmlText as its mode: a blank turns white space into blanks, an asterisk also trims and
// collapses them.
char kTypeOther[] = "*";

void* xmlAlloc(size_t size)
{
    // A request for 0 bytes becomes 1, since malloc(0) may return null without having failed.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

template <typename T> T* xmlRealloc(T* p, size_t count)
{
    // On failure realloc leaves the old block valid, so the owner's pointer still holds when
    // bad_alloc is thrown.
    void* q = std::realloc(p, count ? count * sizeof(T) : 1);
    if (!q)
        throw std::bad_alloc();
    return static_cast<T*>(q);
}

bool isSeparator(char c)
{
    return c == '\t' || c == '\r' || c == '\n' || c == ' ';
}

bool isWhite(char c)
{
    // Wider than isSeparator: vertical tab and form feed are skipped between attributes and folded
    // in attribute values, but they do not end a name.
    return isSeparator(c) || c == '\v' || c == '\f';
}

bool isNameStart(char ch)
{
    // char may be signed, so the byte is made unsigned before it is compared with 0x80. Accepting
    // the bytes from 0x80 up lets a name start with a multi-byte UTF-8 character.
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

// Tells borrowed strings from heap blocks in the tables that carry no ownership flags: an address
// from workStart up to, but not including, workEnd belongs to the parsed buffer and must not be
// freed on its own.
bool inWorkArea(const XmlRoot* root, const void* p)
{
    const auto a = reinterpret_cast<uintptr_t>(p);
    return a >= reinterpret_cast<uintptr_t>(root->workStart) &&
           a < reinterpret_cast<uintptr_t>(root->workEnd);
}

// The default-attribute and instruction tables start as the shared empty list.
char*** emptyTable()
{
    return reinterpret_cast<char***>(xmlEmptyList);
}

bool isEmptyTable(char*** table)
{
    return table == emptyTable();
}

// Counts the slots before the first null, so what lies behind it, such as the positions string of
// an instruction list, is left out.
size_t tableLength(char** table)
{
    size_t n = 0;
    while (table[n])
        ++n;
    return n;
}

size_t tableLength(char*** table)
{
    if (isEmptyTable(table))
        return 0;
    size_t n = 0;
    while (table[n])
        ++n;
    return n;
}

char*** appendList(char*** table, char** list)
{
    const size_t n = tableLength(table);
    // Makes room for the n old lists, the new one and the closing null. For the shared empty table
    // a null pointer is passed instead, which makes realloc allocate a fresh block.
    char*** grown = xmlRealloc(isEmptyTable(table) ? nullptr : table, n + 2);
    grown[n] = list;
    grown[n + 1] = nullptr;
    return grown;
}

// Appends a (name, value) pair to a null-terminated pair table.
char** appendPair(char** table, char* name, char* value)
{
    const size_t n = tableLength(table);
    char** grown = xmlRealloc(table, n + 3);
    grown[n] = name;
    grown[n + 1] = value;
    grown[n + 2] = nullptr;
    return grown;
}

// Writes a character value: below 128 (negative values included) its low
// byte; otherwise UTF-8 extended to 31 bits, with n = (bits - 2) / 5
// continuation bytes. Returns the number of bytes (at most 6).
size_t encodeXmlChar(int32_t value, char* out)
{
    if (value < 128) {
        out[0] = static_cast<char>(static_cast<unsigned char>(value & 0xFF));
        return 1;
    }
    const auto v = static_cast<uint32_t>(value);
    // For 0x20AC bits is 14 and n is 2, which gives the bytes E2 82 AC; for 0x80 bits is 8 and n
    // is 1, which gives C2 80. The value is at least 128 here, so __builtin_clz does not see 0,
    // for which its result is undefined.
    const int bits = 32 - __builtin_clz(v);
    const int n = (bits - 2) / 5;
    out[0] = static_cast<char>(((0xFFu << (7 - n)) & 0xFFu) | (v >> (6 * n)));
    for (int i = 1; i <= n; ++i)
        out[i] = static_cast<char>(0x80u | ((v >> (6 * (n - i))) & 0x3Fu));
    return static_cast<size_t>(n) + 1;
}

// The text still to be scanned by decodeXmlText: replacement texts pushed in
// front of the rest of the original text. The replacements are kept reversed
// on a stack, so that expanding a reference costs the length of its
// replacement rather than a move of everything behind it.
class PendingText
{
public:
    explicit PendingText(const char* rest) : rest_(rest) {}

    // The k-th character ahead. Callers read forwards and stop at the first
    // NUL, so the original text is never read past its terminator.
    char at(size_t k) const
    {
        // The next character is the last one on the stack. After "&#60;" is pushed on an empty
        // stack it holds ";06#&", so at(0) is '&' and at(5) is the first character of rest_.
        if (k < stack_.size())
            return stack_[stack_.size() - 1 - k];
        return rest_[k - stack_.size()];
    }

    void drop(size_t n)
    {
        // Pushed text is consumed first and the original text supplies the remainder, so one call
        // can cover a reference that begins in a replacement and ends in the text behind it.
        const size_t fromStack = n < stack_.size() ? n : stack_.size();
        stack_.resize(stack_.size() - fromStack);
        rest_ += n - fromStack;
    }

    void push(const char* text)
    {
        for (size_t i = std::strlen(text); i-- > 0;)
            stack_.push_back(text[i]);
    }

private:
    std::string stack_;
    const char* rest_;
};

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the number of a character reference that starts with "&#", with the
// rules of strtol: white space and a sign may precede it, a hexadecimal number
// ("&#x") may carry a "0x" prefix. Values are clamped to the signed 32-bit
// range. Returns false when no digit was found; `end` is the position after
// the last digit.
bool readCharRefNumber(const PendingText& in, int32_t* value, size_t* end)
{
    int base = 10;
    size_t k = 2;
    if (in.at(2) == 'x') {
        base = 16;
        k = 3;
    }
    while (isWhite(in.at(k)))
        ++k;
    bool negative = false;
    if (in.at(k) == '+' || in.at(k) == '-') {
        negative = in.at(k) == '-';
        ++k;
    }
    // The prefix is skipped when a hexadecimal digit follows it; otherwise the 0 is the number
    // itself and the x ends it. &#x41; has no such prefix and gives 65.
    if (base == 16 && in.at(k) == '0' && (in.at(k + 1) == 'x' || in.at(k + 1) == 'X') &&
        digitValue(in.at(k + 2)) >= 0)
        k += 2;
    int64_t magnitude = 0;
    size_t digits = 0;
    for (int d; (d = digitValue(in.at(k))) >= 0 && d < base; ++k, ++digits) {
        // Once the value has passed 2^32, further digits are counted but not added. It is then
        // already outside the 32-bit range, so the clamp gives the same result, and the 64-bit
        // product stays far from overflow.
        if (magnitude <= INT64_C(0x100000000))
            magnitude = magnitude * base + d;
    }
    if (digits == 0)
        return false;
    int64_t v = negative ? -magnitude : magnitude;
    if (v > INT32_MAX)
        v = INT32_MAX;
    if (v < INT32_MIN)
        v = INT32_MIN;
    *value = static_cast<int32_t>(v);
    *end = k;
    return true;
}

// The first table entry whose name (ending in ';') follows the '&' or '%'.
char** matchEntity(const PendingText& in, char** table)
{
    // The closing semicolon is part of the stored name, so "lt;" matches &lt; but not &ltx;. The
    // first match wins: in the general table the predefined entities come before declared ones,
    // and an earlier declaration before a later one of the same name.
    for (char** e = table; *e; e += 2) {
        const char* name = e[0];
        size_t j = 0;
        while (name[j] && in.at(1 + j) == name[j])
            ++j;
        if (!name[j])
            return e;
    }
    return nullptr;
}

// Attribute default lists: element name, (attribute, default, type) triples, null.
ptrdiff_t findDefaults(XmlRoot* root, const char* element)
{
    // The result is an index rather than a pointer to the list, because appendDefault may move the
    // list when it grows.
    const size_t n = tableLength(root->attributeDefaults);
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(root->attributeDefaults[i][0], element) == 0)
            return static_cast<ptrdiff_t>(i);
    return -1;
}

const char* declaredType(char** list, const char* attribute)
{
    if (!list)
        return nullptr;
    // The loop steps over whole triples and tests their names, so a null default does not end the
    // search. For an attribute declared twice the first type is returned.
    for (size_t i = 1; list[i]; i += 3)
        if (std::strcmp(list[i], attribute) == 0)
            return list[i + 2];
    return nullptr;
}

// The attributes of one start tag, collected until the tag is complete.
class AttributeBuilder
{
public:
    AttributeBuilder() = default;
    AttributeBuilder(const AttributeBuilder&) = delete;
    AttributeBuilder& operator=(const AttributeBuilder&) = delete;
    ~AttributeBuilder() { release(); }

    void add(char* name, char* value, char flag)
    {
        items_.push_back(name);
        items_.push_back(value);
        flags_.push_back(flag);
    }

    // The finished list (name, value, ..., null, flags string), or the shared
    // empty list. The builder owns nothing afterwards.
    char** build()
    {
        // One attribute gives the four slots name, value, null, flags, and the flags string has
        // one character for each pair. Both blocks are allocated before the builder is cleared, so
        // if either allocation throws, it still owns its values and the destructor frees them.
        const size_t n = flags_.size();
        if (n == 0)
            return xmlEmptyList;
        auto* flags = static_cast<char*>(xmlAlloc(n + 1));
        char** list;
        try {
            list = static_cast<char**>(xmlAlloc((2 * n + 2) * sizeof(char*)));
        } catch (...) {
            std::free(flags);
            throw;
        }
        std::memcpy(list, items_.data(), 2 * n * sizeof(char*));
        std::memcpy(flags, flags_.data(), n);
        flags[n] = 0;
        list[2 * n] = nullptr;
        list[2 * n + 1] = flags;
        items_.clear();
        flags_.clear();
        return list;
    }

    // Frees the values that had to move and forgets the rest.
    void release()
    {
        for (size_t i = 0; i < flags_.size(); ++i)
            if (static_cast<unsigned char>(flags_[i]) & kXmlTextOwned)
                std::free(items_[2 * i + 1]);
        items_.clear();
        flags_.clear();
    }

private:
    std::vector<char*> items_;
    std::string flags_;
};

// ---- the internal subset of a document type declaration ----

// "<!ENTITY" (p after the keyword). Returns where the subset scan goes on.
char* parseEntityDeclaration(XmlRoot* root, char* p, char*** parameters, bool* stop)
{
    while (isSeparator(*p))
        ++p;
    bool parameter = false;
    if (*p == '%') {
        parameter = true;
        ++p;
        while (isSeparator(*p))
            ++p;
    }
    char* name = p;
    while (*p && !isSeparator(*p))
        ++p;
    if (!*p) {
        *stop = true;
        return p;
    }
    // The separator after the name becomes ';' and the byte after it NUL, so
    // that the stored name ends in ';' as references do. That byte may be the
    // opening quote: read it first.
    const char after = p[1];
    p[0] = ';';
    p[1] = 0;
    // In <!ENTITY a "x"> the name is followed by a blank and a quote. The blank has become ';' and
    // the quote NUL, so the stored name reads "a;", while the quote itself survives in `after`.
    // The value starts one byte further on.
    char* q = p + 1;
    char quote = after;
    while (isSeparator(quote))
        quote = *++q;
    if (quote != '"' && quote != '\'') {
        // An external entity: skipped, not stored.
        if (!quote) {
            *stop = true;
            return q;
        }
        if (quote == '>')
            return q + 1;
        char* gt = std::strchr(q + 1, '>');
        if (!gt) {
            *stop = true;
            return q + 1;
        }
        return gt + 1;
    }
    char* value = q + 1;
    // Without a closing quote the value runs to the end of the subset; it is still checked and
    // stored, and then the scan stops.
    char* close = std::strchr(value, quote);
    char* resume;
    if (close) {
        *close = 0;
        resume = close + 1;
    } else {
        *stop = true;
        resume = value + std::strlen(value);
    }
    // Mode '%' resolves character and parameter-entity references but keeps general ones such as
    // &b; as written. Those are resolved when the entity is used, and checkXmlEntity needs to see
    // them here.
    char* decoded = decodeXmlText(value, *parameters, '%', &root->entityBudget);
    char** table = parameter ? *parameters : root->entities;
    // The test comes before the pair is stored, so a circular declaration is reported and stays
    // out of the table. Its value has to be freed here if decoding moved it, because no table will
    // do so later.
    if (checkXmlEntity(name, decoded, table)) {
        if (decoded != value)
            std::free(decoded);
        setXmlError(root, value, "circular entity declaration &%s", name);
        *stop = true;
        return resume;
    }
    if (parameter)
        *parameters = appendPair(*parameters, name, decoded);
    else
        root->entities = appendPair(root->entities, name, decoded);
    return resume;
}

// Appends (attribute, default, type) to the default list of `element`.
void appendDefault(XmlRoot* root, char* element, char* attribute, char* value, char* type)
{
    ptrdiff_t index = findDefaults(root, element);
    if (index < 0) {
        // An element without a list starts with (element, null). appendList puts that list last,
        // hence the index one below the new length.
        auto** list = static_cast<char**>(xmlAlloc(2 * sizeof(char*)));
        list[0] = element;
        list[1] = nullptr;
        root->attributeDefaults = appendList(root->attributeDefaults, list);
        index = static_cast<ptrdiff_t>(tableLength(root->attributeDefaults)) - 1;
    }
    char** list = root->attributeDefaults[index];
    // Defaults may be null: walk the triples by their names.
    size_t n = 1;
    while (list[n])
        n += 3;
    // A fresh list has n = 1 and grows to 5 slots: element, attribute, default, type, null. A
    // second attribute finds n = 4 and grows it to 8.
    list = xmlRealloc(list, n + 4);
    list[n] = attribute;
    list[n + 1] = value;
    list[n + 2] = type;
    list[n + 3] = nullptr;
    root->attributeDefaults[index] = list;
}

// "<!ATTLIST" (p after the keyword). Returns where the subset scan goes on.
char* parseAttlistDeclaration(XmlRoot* root, char* p, bool* stop)
{
    while (isSeparator(*p))
        ++p;
    if (!*p) {
        setXmlError(root, p, "unclosed <!ATTLIST");
        *stop = true;
        return p;
    }
    // For <!ATTLIST a b CDATA "x"> this ends up storing the triple (b, x, CDATA type) under
    // element a. The names are not copied: they stay in the buffer, ended by NUL bytes written
    // over the separators.
    char* element = p;
    while (*p && !isSeparator(*p) && *p != '>')
        ++p;
    if (*p == '>')
        return p + 1;
    if (*p)
        *p++ = 0;
    for (;;) {
        while (isSeparator(*p))
            ++p;
        if (!*p || *p == '>')
            return p;
        char* attribute = p;
        while (*p && !isSeparator(*p))
            ++p;
        if (!*p) {
            setXmlError(root, element, "malformed <!ATTLIST");
            return p;
        }
        *p++ = 0;
        while (isSeparator(*p))
            ++p;
        // The type is settled before a NOTATION keyword or an enumeration is skipped. Everything
        // but CDATA counts as kTypeOther, whose values are trimmed and collapsed.
        char* type = std::strncmp(p, "CDATA", 5) == 0 ? kTypeCdata : kTypeOther;
        if (std::strncmp(p, "NOTATION", 8) == 0) {
            p += 8;
            while (isSeparator(*p))
                ++p;
        }
        if (*p == '(') {
            char* close = std::strchr(p, ')');
            if (!close) {
                setXmlError(root, element, "malformed <!ATTLIST");
                *stop = true;
                return p;
            }
            p = close;
        } else {
            while (*p && !isSeparator(*p))
                ++p;
        }
        while (isSeparator(*p) || *p == ')')
            ++p;
        if (std::strncmp(p, "#FIXED", 6) == 0) {
            p += 6;
            while (isSeparator(*p))
                ++p;
        }
        char* value = nullptr;
        if (*p == '#') {
            while (*p && !isSeparator(*p) && *p != '>')
                ++p;
            // startTag decodes an undeclared attribute just like a CDATA one, so a CDATA attribute
            // without a default needs no entry. Other types are stored with a null default,
            // because startTag needs them to choose the asterisk mode.
            if (type == kTypeCdata)
                continue;
        } else if (*p == '"' || *p == '\'') {
            char* start = p + 1;
            char* close = std::strchr(start, *p);
            if (!close) {
                setXmlError(root, element, "malformed <!ATTLIST");
                return start;
            }
            *close = 0;
            p = close + 1;
            value = decodeXmlText(start, root->entities, type[0], &root->entityBudget);
        } else {
            setXmlError(root, element, "malformed <!ATTLIST");
            return p;
        }
        appendDefault(root, element, attribute, value, type);
    }
}

// ---- the document ----

class Parser
{
public:
    // The record is borrowed and must outlive the parser, which makes one pass. Each construct
    // handler returns the place where its construct ends, or null once an error has been recorded.
    explicit Parser(XmlRoot* root) : root_(root) {}

    void run(char* text, size_t length)
    {
        root_->workStart = text;
        root_->workEnd = text + length;
        // The buffer need not end in NUL, so its last character is remembered and overwritten to
        // stop the string functions. The length must be at least 1, which parseInto checks. In
        // "<a/>" the '>' at index 3 moves to endChar_, and gtAt(last_) still reports it.
        last_ = text + length - 1;
        endChar_ = *last_;
        *last_ = 0;

        char* lt = std::strchr(text, '<');
        if (!lt) {
            setXmlError(root_, text + std::strlen(text), "root tag missing");
            return;
        }
        for (;;) {
            char* s = lt + 1;
            lastStart_ = s;
            char* end;
            if (isNameStart(*s))
                end = startTag(s);
            else if (*s == '/')
                end = endTag(s);
            else if (std::strncmp(s, "!--", 3) == 0)
                end = comment(s);
            else if (std::strncmp(s, "![CDATA[", 8) == 0)
                end = cdata(s);
            else if (std::strncmp(s, "!DOCTYPE", 8) == 0)
                end = doctype(s);
            else if (*s == '?')
                end = instruction(s);
            else {
                setXmlError(root_, s, "unexpected <");
                return;
            }
            if (!end)
                return;
            if (end >= last_)
                break;
            // The construct's last character ends the text before the next
            // run of character data.
            *end = 0;
            char* run = end + 1;
            lastStart_ = run;
            char* next = run;
            while (*next && *next != '<')
                ++next;
            if (!*next)
                break;
            if (next > run)
                addXmlCharacterData(root_, run, static_cast<size_t>(next - run), '&');
            lt = next;
        }
        // A null current means that the root element was closed, since closeXmlTag then moved up
        // to the record's null parent. Otherwise no root tag came or an element is still open.
        if (!root_->current)
            return;
        if (!root_->name)
            setXmlError(root_, lastStart_, "root tag missing");
        else
            setXmlError(root_, lastStart_, "unclosed tag <%s>", root_->current->name);
    }

private:
    // A '>' here, or the end of the text when its remembered last character was '>'.
    bool gtAt(const char* p) const
    {
        // At last_ the buffer holds the NUL written by run, so the character that stood there has
        // to be asked for separately. Without this a document ending directly in its root's '>'
        // would look cut off.
        return *p == '>' || (p == last_ && endChar_ == '>');
    }

    char* startTag(char* s)
    {
        // Once the root element is closed current is null, so a second root element is refused
        // here.
        if (!root_->current) {
            setXmlError(root_, s, "markup outside of root element");
            return nullptr;
        }
        char* name = s;
        char* p = s;
        while (*p && !isSeparator(*p) && *p != '/' && *p != '>')
            ++p;
        // These NUL bytes end the name, which findDefaults relies on. In a tag without attributes
        // or white space the '/' or '>' behind the name is overwritten further down, before
        // openXmlTag gets it.
        while (isWhite(*p))
            *p++ = 0;

        AttributeBuilder attributes;
        if (*p && *p != '/' && *p != '>') {
            const ptrdiff_t index = findDefaults(root_, name);
            char** defaults = index < 0 ? nullptr : root_->attributeDefaults[index];
            while (*p && *p != '/' && *p != '>') {
                char* attribute = p;
                // An attribute without a quoted value keeps the shared empty string, which must
                // not be flagged as owned.
                char* value = xmlEmptyString;
                char flag = ' ';
                while (*p && !isSeparator(*p) && *p != '=' && *p != '/' && *p != '>')
                    ++p;
                if (*p == '=' || isSeparator(*p)) {
                    *p++ = 0;
                    while (isSeparator(*p) || *p == '=')
                        ++p;
                    // Only a quoted value is a value; an unquoted one becomes
                    // the next attribute's name.
                    if (*p == '"' || *p == '\'') {
                        const char quote = *p;
                        char* start = p + 1;
                        char* close = std::strchr(start, quote);
                        if (!close) {
                            attributes.release();
                            setXmlError(root_, s, "missing %c", quote);
                            return nullptr;
                        }
                        *close = 0;
                        p = close + 1;
                        const char* type = declaredType(defaults, attribute);
                        value = decodeXmlText(start, root_->entities, type ? type[0] : ' ',
                                              &root_->entityBudget);
                        // A result other than start is a new block. The pointer comparison is how
                        // ownership is learned, and the flag carries it on to release and
                        // freeXmlAttributes.
                        if (value != start)
                            flag = static_cast<char>(kXmlTextOwned);
                    }
                }
                attributes.add(attribute, value, flag);
                while (isWhite(*p))
                    ++p;
            }
        }

        if (*p == '/') {
            *p = 0;
            char* gt = p + 1;
            if (!gtAt(gt)) {
                attributes.release();
                setXmlError(root_, s, "missing >");
                return nullptr;
            }
            // An empty element is opened and closed at once, so current returns to its parent, or
            // becomes null if this is the root element. build passes the attribute list to
            // openXmlTag, leaving the builder with nothing to free.
            openXmlTag(root_, name, attributes.build());
            closeXmlTag(root_, name, gt);
            return gt;
        }
        if (gtAt(p)) {
            // Terminate the name (and a last unquoted attribute) before the
            // node is linked: linking compares names.
            *p = 0;
            openXmlTag(root_, name, attributes.build());
            return p;
        }
        attributes.release();
        setXmlError(root_, s, "missing >");
        return nullptr;
    }

    char* endTag(char* s)
    {
        char* name = s + 1;
        char* p = name;
        while (*p && !isSeparator(*p) && *p != '>')
            ++p;
        if (!*p && !gtAt(p)) {
            setXmlError(root_, name, "missing >");
            return nullptr;
        }
        // The character is kept because the name needs a NUL in its place before it is compared,
        // and that would hide whether white space follows the name.
        const char stopped = *p;
        *p = 0;
        if (!closeXmlTag(root_, name, p))
            return nullptr;
        if (!isSeparator(stopped))
            return p;
        ++p;
        while (isWhite(*p))
            ++p;
        return p;
    }

    char* comment(char* s)
    {
        // The first double hyphen must be followed by '>', so <!-- a -- b --> is reported as
        // unclosed. The search leaves out the '>' because at the end of the text it is held in
        // endChar_.
        char* dashes = std::strstr(s + 3, "--");
        if (!dashes || !gtAt(dashes + 2)) {
            setXmlError(root_, s, "unclosed <!--");
            return nullptr;
        }
        return dashes + 2;
    }

    char* cdata(char* s)
    {
        char* body = s + 8;
        // Moving on by one character finds the right end in "x]]]>": the first "]]" is followed by
        // ']', the second by '>', and the text becomes "x]". As with comments, gtAt looks for the
        // '>' separately.
        for (char* q = std::strstr(body, "]]"); q; q = std::strstr(q + 1, "]]")) {
            if (gtAt(q + 2)) {
                addXmlCharacterData(root_, body, static_cast<size_t>(q - body), 'c');
                return q + 2;
            }
        }
        setXmlError(root_, s, "unclosed <![CDATA[");
        return nullptr;
    }

    char* doctype(char* s)
    {
        char* open = nullptr;
        char* p = s + 8;
        for (;;) {
            char* hit = std::strpbrk(p, "[]>");
            if (!hit) {
                // Without an internal subset the end of the text may stand for
                // the '>'; an internal subset needs its ']'.
                if (!open && endChar_ == '>' && p + std::strlen(p) == last_)
                    return last_;
                setXmlError(root_, s, "unclosed <!DOCTYPE");
                return nullptr;
            }
            p = hit;
            if (*p == '[') {
                if (!open)
                    open = p;
            } else if (*p == '>') {
                // Behind an opening '[' a '>' belongs to some declaration in the subset and is
                // passed over.
                if (!open)
                    return p;
            } else if (open) {
                // A ']' ends the subset when '>' follows it, with separators allowed between them.
                // One inside a quoted value such as "a]b" is passed over.
                char* q = p + 1;
                while (isSeparator(*q))
                    ++q;
                if (gtAt(q)) {
                    if (!parseXmlDoctype(root_, open + 1, static_cast<size_t>(p - open - 1)))
                        return nullptr;
                    return p + 1;
                }
            }
            ++p;
        }
    }

    char* instruction(char* s)
    {
        for (char* q = std::strchr(s, '?'); q; q = std::strchr(q + 1, '?')) {
            if (gtAt(q + 1)) {
                // In <?> one '?' both opens and closes the instruction, and q - s - 1 would be -1,
                // so an empty text is passed instead.
                if (q == s)
                    parseXmlInstruction(root_, q, 0);
                else
                    parseXmlInstruction(root_, s + 1, static_cast<size_t>(q - s - 1));
                return q + 1;
            }
        }
        setXmlError(root_, s, "unclosed <?");
        return nullptr;
    }

    XmlRoot* root_;
    char* last_ = nullptr;
    char endChar_ = 0;
    // Where the latest construct or run of text began; errors noticed at the end of the input are
    // reported for this place.
    char* lastStart_ = nullptr;
};

XmlRoot* parseInto(XmlRoot* root, char* text, size_t length);

void freeRecordTables(XmlRoot* root)
{
    // Names of declared entities lie in the parsed buffer, so the values alone can be heap blocks,
    // namely those that decodeXmlText had to move.
    for (size_t i = 2 * kDefaultEntityCount; root->entities[i]; i += 2)
        if (!inWorkArea(root, root->entities[i + 1]))
            std::free(root->entities[i + 1]);
    std::free(root->entities);

    if (!isEmptyTable(root->attributeDefaults)) {
        for (char*** l = root->attributeDefaults; *l; ++l) {
            char** list = *l;
            // Slot 0 and the attribute names point into the buffer and the types are static, which
            // leaves the defaults. These may be null.
            for (size_t i = 1; list[i]; i += 3)
                if (list[i + 1] && !inWorkArea(root, list[i + 1]))
                    std::free(list[i + 1]);
            std::free(list);
        }
        std::free(root->attributeDefaults);
    }

    if (!isEmptyTable(root->instructions)) {
        for (char*** l = root->instructions; *l; ++l) {
            char** list = *l;
            // The positions string lies one slot behind the null that ends the texts. The target
            // and the texts themselves point into the buffer.
            std::free(list[tableLength(list) + 1]);
            std::free(list);
        }
        std::free(root->instructions);
    }

    // After a conversion this block is the work area that the tests above refer to, so it goes
    // after them. It is null when the input needed no conversion.
    std::free(root->convertedText);
}

} // namespace

XmlRoot* newXmlDocument()
{
    // Five pairs and the closing null make 11 slots. The table is a heap block from the start, so
    // that appendPair can grow it with realloc.
    const size_t entries = 2 * kDefaultEntityCount + 1;
    auto** entities = static_cast<char**>(xmlAlloc(entries * sizeof(char*)));
    for (size_t i = 0; i < 2 * kDefaultEntityCount; ++i)
        entities[i] = const_cast<char*>(kDefaultEntities[i]);
    entities[entries - 1] = nullptr;

    XmlRoot* root;
    try {
        root = static_cast<XmlRoot*>(xmlAlloc(sizeof(XmlRoot)));
    } catch (...) {
        std::free(entities);
        throw;
    }
    // The zero bytes carry meaning: a null name says that no root tag was read yet, a null parent
    // marks the record for freeXmlTree and the end of the document for closeXmlTag, and an empty
    // errorText means no error.
    std::memset(static_cast<void*>(root), 0, sizeof(XmlRoot));
    root->attributes = xmlEmptyList;
    root->text = xmlEmptyString;
    root->current = root;
    root->entities = entities;
    root->attributeDefaults = emptyTable();
    root->instructions = emptyTable();
    root->entityBudget = kXmlEntityBudget;
    return root;
}

XmlRoot* parseXmlText(char* text, size_t length)
{
    // Parse errors do not throw: the record comes back with errorText set and must still be freed.
    // The tree points into `text` unless that was converted, so the caller has to keep the buffer,
    // which is modified, for as long as the tree, and free it afterwards.
    XmlRoot* root = newXmlDocument();
    try {
        return parseInto(root, text, length);
    } catch (...) {
        // Out of memory: the record and what hangs from it go before the
        // failure is passed on.
        freeXmlTree(root);
        throw;
    }
}

namespace {

XmlRoot* parseInto(XmlRoot* root, char* text, size_t length)
{
    root->sourceText = text;
    if (length == 0)
        return setXmlError(root, nullptr, "root tag missing");

    // Neither byte value occurs in UTF-8, so either one in first place is taken for a UTF-16
    // byte-order mark. The converted copy is then parsed, and the caller's buffer stays
    // unmodified.
    const auto first = static_cast<unsigned char>(text[0]);
    if (first == 0xFE || first == 0xFF) {
        size_t converted = 0;
        root->convertedText = convertUtf16ToUtf8(text, length, &converted);
        text = root->convertedText;
        length = converted;
        // A byte-order mark alone (or with a single unit) converts to nothing:
        // there is no last character to terminate.
        if (length == 0)
            return setXmlError(root, nullptr, "root tag missing");
    }

    Parser(root).run(text, length);
    return root;
}

} // namespace

char* convertUtf16ToUtf8(const char* text, size_t length, size_t* outLength)
{
    *outLength = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    if (length == 0 || (in[0] != 0xFE && in[0] != 0xFF))
        return nullptr;
    const bool bigEndian = in[0] == 0xFE;
    // The unit at i takes two bytes, so the bounds are tested before each call. FF FE 3C 00 is
    // little-endian, and its unit at 2 is 0x3C.
    auto unitAt = [&](size_t i) -> uint32_t {
        return bigEndian ? (uint32_t(in[i]) << 8 | in[i + 1]) : (uint32_t(in[i + 1]) << 8 | in[i]);
    };

    size_t capacity = length;
    auto* out = static_cast<char*>(xmlAlloc(capacity));
    size_t n = 0;
    // Every complete unit after the two bytes of the byte-order mark.
    for (size_t i = 2; i + 1 < length; i += 2) {
        uint32_t value = unitAt(i);
        // D83D DE00 gives ((0x3D << 10) | 0x200) + 0x10000 = 0x1F600. The bound makes sure that
        // the second unit is complete; a surrogate in the last unit is encoded by itself.
        if (value >= 0xD800 && value <= 0xDFFF && i + 3 < length) {
            value = (((value & 0x3FF) << 10) | (unitAt(i + 2) & 0x3FF)) + 0x10000;
            i += 2;
        }
        // encodeXmlChar writes up to 6 bytes, so that many must be free before each call. Two
        // input bytes can become three output bytes, so the first capacity may not be enough.
        if (capacity - n < 6) {
            capacity += 1024;
            out = xmlRealloc(out, capacity);
        }
        n += encodeXmlChar(static_cast<int32_t>(value), out + n);
    }
    if (n == 0) {
        std::free(out);
        return nullptr;
    }
    out = xmlRealloc(out, n);
    *outLength = n;
    return out;
}

void insertXmlNode(XmlNode* node, XmlNode* parent, uint32_t offset)
{
    node->next = nullptr;
    node->sibling = nullptr;
    node->ordered = nullptr;
    node->offset = offset;
    node->parent = parent;

    // Children hang in three chains: ordered links all of them by offset, sibling links the first
    // node of each name, and next links nodes of equal name. After b, c, b the first b has ordered
    // and sibling leading to c and next leading to the second b, and c has ordered leading to that
    // b. The second b is not in the sibling chain.
    XmlNode* first = parent->child;
    if (!first) {
        parent->child = node;
        return;
    }

    // Document order.
    if (first->offset > offset) {
        node->ordered = first;
        parent->child = node;
    } else {
        // A node with an equal offset goes behind those already there, so elements with no text
        // between them, as in <a><b/><c/></a>, keep the order in which they were read.
        XmlNode* n = first;
        while (n->ordered && n->ordered->offset <= offset)
            n = n->ordered;
        node->ordered = n->ordered;
        n->ordered = node;
    }

    // Name groups, searched from the previous first child.
    XmlNode* head = first;
    XmlNode* found = nullptr;
    for (XmlNode* g = head; g; g = g->sibling) {
        if (std::strcmp(g->name, node->name) == 0) {
            found = g;
            break;
        }
    }
    if (found && found->offset <= offset) {
        XmlNode* n = found;
        while (n->next && n->next->offset <= offset)
            n = n->next;
        node->next = n->next;
        n->next = node;
        return;
    }
    if (found) {
        // The node heads its group from now on; the old head follows it.
        XmlNode** link = &head;
        while (*link != found)
            link = &(*link)->sibling;
        *link = found->sibling;
        // The sibling chain holds one node for each name, so the old head leaves it. Its own next
        // chain stays attached and now follows the new node.
        found->sibling = nullptr;
        node->next = found;
    }
    // `head` is a local copy because parent->child may already be the new node. If the node
    // belongs in front, the write through link changes just the copy, and node->sibling leads to
    // the remaining groups.
    XmlNode** link = &head;
    while (*link && (*link)->offset <= offset)
        link = &(*link)->sibling;
    node->sibling = *link;
    *link = node;
}

XmlNode* addXmlChild(XmlNode* parent, char* name, uint32_t offset)
{
    auto* node = static_cast<XmlNode*>(xmlAlloc(sizeof(XmlNode)));
    std::memset(static_cast<void*>(node), 0, sizeof(XmlNode));
    // The name is not copied. It must outlive the node or be handed over by setting kXmlNameOwned
    // in the node's flags.
    node->name = name;
    node->attributes = xmlEmptyList;
    node->text = xmlEmptyString;
    insertXmlNode(node, parent, offset);
    return node;
}

void openXmlTag(XmlRoot* root, char* name, char** attributes)
{
    XmlNode* current = root->current;
    // The record is itself the node of the root element: while it has no name, the first tag fills
    // it in. Later tags become children, with the length of the parent's text so far as their
    // offset: in <a>hi<b/>yo<c/></a> b gets 2 and c gets 4.
    if (current->name) {
        XmlNode* node;
        try {
            node = addXmlChild(current, name, static_cast<uint32_t>(std::strlen(current->text)));
        } catch (...) {
            // The builder has already given up this list and no node has it yet, so it is freed
            // here before the failure is passed on.
            freeXmlAttributes(attributes);
            throw;
        }
        node->attributes = attributes;
        root->current = node;
    } else {
        current->name = name;
        current->attributes = attributes;
    }
}

bool closeXmlTag(XmlRoot* root, const char* name, const char* position)
{
    XmlNode* current = root->current;
    // The name must be that of the innermost open element, so tags have to nest exactly. An end
    // tag after the root was closed finds current null and is reported in the same way.
    if (current && current->name && std::strcmp(current->name, name) == 0) {
        root->current = current->parent;
        return true;
    }
    setXmlError(root, position, "unexpected closing tag </%s>", name);
    return false;
}

void addXmlCharacterData(XmlRoot* root, char* text, size_t length, char mode)
{
    XmlNode* current = root->current;
    // Text before the root tag or after its end is dropped without an error.
    if (!current || !current->name || length == 0)
        return;
    // This overwrites the character behind the run: the '<' of the next construct or the first ']'
    // that closes a CDATA section. Both callers go on behind that character, so nothing reads it
    // again.
    text[length] = 0;
    char* piece = decodeXmlText(text, root->entities, mode, &root->entityBudget);
    const bool moved = piece != text;

    if (current->text[0] == 0) {
        // A text that decoded to nothing can still be an owned block, which would be lost when the
        // pointer is replaced.
        if (current->flags & kXmlTextOwned) {
            std::free(current->text);
            current->flags = static_cast<uint16_t>(current->flags & ~kXmlTextOwned);
        }
        current->text = piece;
        if (moved)
            setXmlTextOwned(current);
        return;
    }
    const size_t have = std::strlen(current->text);
    const size_t add = std::strlen(piece);
    char* joined;
    // An owned text can be grown with realloc. A borrowed one has to be copied, since it is no
    // heap block and what follows it in the buffer is still needed.
    if (current->flags & kXmlTextOwned) {
        joined = xmlRealloc(current->text, have + add + 1);
    } else {
        joined = static_cast<char*>(xmlAlloc(have + add + 1));
        std::memcpy(joined, current->text, have);
    }
    // Copying add + 1 bytes brings the terminator along.
    std::memcpy(joined + have, piece, add + 1);
    if (moved)
        std::free(piece);
    current->text = joined;
    setXmlTextOwned(current);
}

char* decodeXmlText(char* text, char** entities, char mode, size_t* budget)
{
    // Line ends: CR LF and a lone CR become LF.
    {
        // Writing cannot overtake reading, because CR LF shrinks from two bytes to one and
        // everything else keeps its length.
        char* r = text;
        char* w = text;
        while (*r) {
            if (*r == '\r') {
                *w++ = '\n';
                if (*++r == '\n')
                    ++r;
            } else {
                *w++ = *r++;
            }
        }
        *w = 0;
    }

    // The mode selects the work: 'c' resolves no references, '%' resolves character and
    // parameter-entity references, and '&' character and general-entity references. A blank or '*'
    // does the same as '&' and also turns white space into blanks.
    const bool references = mode != 'c';
    const bool ampersandEntities = mode == '&' || mode == ' ' || mode == '*';
    const bool spaces = mode == ' ' || mode == '*';

    // Output goes in place until the first entity is replaced (it never
    // overtakes the input before that), then to `expanded`.
    PendingText in(text);
    char* w = text;
    std::string expanded;
    bool inPlace = true;
    bool grew = false;
    auto emit = [&](const char* bytes, size_t n) {
        if (inPlace) {
            std::memmove(w, bytes, n);
            w += n;
        } else {
            expanded.append(bytes, n);
        }
    };

    for (char c; (c = in.at(0)) != 0;) {
        if (references && (c == '&' || (mode == '%' && c == '%'))) {
            if (c == '&' && in.at(1) == '#') {
                int32_t value = 0;
                size_t end = 0;
                // A reference with no digits, no ';' or the value 0 is not taken as a character; a
                // NUL would cut the result short. It goes on to the entity lookup and, if nothing
                // matches, its characters are copied unchanged.
                if (readCharRefNumber(in, &value, &end) && value != 0 && in.at(end) == ';') {
                    char bytes[6];
                    const size_t n = encodeXmlChar(value, bytes);
                    // The decoded character goes directly to the output and is not scanned again.
                    // So &#10; stays a line end even where white space becomes blanks, and a
                    // decoded '&' does not begin another reference.
                    in.drop(end + 1);
                    emit(bytes, n);
                    continue;
                }
            }
            if (c == '%' || ampersandEntities) {
                char** entity = matchEntity(in, entities);
                if (entity) {
                    const size_t referenceLength = 1 + std::strlen(entity[0]);
                    const size_t replacementLength = std::strlen(entity[1]);
                    // The callers here pass the record's own budget, so it limits the replacement
                    // text of the whole document and with it what nested entities can produce.
                    // When it does not suffice, the reference stays in the text as written. A null
                    // budget sets no limit.
                    if (!budget || replacementLength <= *budget) {
                        if (budget)
                            *budget -= replacementLength;
                        if (replacementLength > referenceLength)
                            grew = true;
                        if (inPlace) {
                            // A replacement may be longer than its reference, and writing on in
                            // place could run over text not yet read. The output written so far
                            // therefore moves to `expanded`.
                            expanded.assign(text, static_cast<size_t>(w - text));
                            inPlace = false;
                        }
                        in.drop(referenceLength);
                        in.push(entity[1]);
                        continue;
                    }
                }
            }
        } else if (spaces && isWhite(c)) {
            c = ' ';
        }
        in.drop(1);
        emit(&c, 1);
    }

    char* result = text;
    if (inPlace) {
        *w = 0;
    } else if (grew) {
        // In a&lt;b the reference has 4 characters and its replacement &#60; has 5, so the result
        // a<b comes in a new block although it is shorter than the input. &amp; and its
        // replacement have 5 each, so a&amp;b is written back to the caller's buffer. Callers must
        // compare pointers, not lengths, to learn whether they have a block to free.
        result = static_cast<char*>(xmlAlloc(expanded.size() + 1));
        std::memcpy(result, expanded.c_str(), expanded.size() + 1);
    } else {
        // Nothing grew, so the result fits where the text was.
        std::memcpy(text, expanded.c_str(), expanded.size() + 1);
    }

    // Leading blanks are skipped, and a run of blanks is written as one when another character
    // follows. "  a   b " becomes "a b".
    if (mode == '*') {
        char* r = result;
        char* o = result;
        while (*r == ' ')
            ++r;
        while (*r) {
            if (*r == ' ') {
                while (*r == ' ')
                    ++r;
                if (*r)
                    *o++ = ' ';
            } else {
                *o++ = *r++;
            }
        }
        *o = 0;
    }
    return result;
}

bool parseXmlDoctype(XmlRoot* root, char* text, size_t length)
{
    // This overwrites the closing ']' of the subset, so the string searches below stop there.
    text[length] = 0;
    // Parameter entities live only while the subset is read.
    auto** parameters = static_cast<char**>(xmlAlloc(sizeof(char*)));
    parameters[0] = nullptr;

    char* p = text;
    bool stop = false;
    // Each branch leaves p behind the declaration it has handled. Comments and instructions are
    // skipped as a whole, or a "<!ENTITY" inside one would be taken for a declaration.
    while (!stop && (p = std::strpbrk(p, "<%")) != nullptr) {
        if (*p == '%') {
            // A parameter-entity reference outside a declaration: what follows
            // may depend on it, so only a standalone document goes on.
            if (!root->standalone)
                break;
            ++p;
        } else if (std::strncmp(p, "<!ENTITY", 8) == 0) {
            p = parseEntityDeclaration(root, p + 8, &parameters, &stop);
        } else if (std::strncmp(p, "<!ATTLIST", 9) == 0) {
            p = parseAttlistDeclaration(root, p + 9, &stop);
        } else if (std::strncmp(p, "<!--", 4) == 0) {
            char* end = std::strstr(p + 4, "-->");
            if (!end)
                break;
            p = end + 3;
        } else if (std::strncmp(p, "<?", 2) == 0) {
            char* end = std::strstr(p + 2, "?>");
            if (!end)
                break;
            parseXmlInstruction(root, p + 2, static_cast<size_t>(end - (p + 2)));
            p = end + 2;
        } else {
            char* end = std::strchr(p + 1, '>');
            if (!end)
                break;
            p = end + 1;
        }
    }

    // The parameter values can go now, because decodeXmlText has already copied their text into
    // the entity values that refer to them. General entities stay with the record.
    for (char** e = parameters; *e; e += 2)
        if (!inWorkArea(root, e[1]))
            std::free(e[1]);
    std::free(parameters);
    // An error recorded by a declaration makes the answer false even where the scan went on after
    // it.
    return root->errorText[0] == 0;
}

bool checkXmlEntity(const char* name, const char* value, char** entities)
{
    // Depth-first through the replacement texts, each entity visited once:
    // the declaration is circular when its own name is reachable.
    const size_t nameLength = std::strlen(name);
    const size_t count = tableLength(entities) / 2;
    // With "a;" stored as "&b;", declaring "b;" as "x&a;" is circular: the new value leads to a,
    // whose text names b. Marking visited entities keeps the work bounded when many texts refer to
    // the same ones.
    std::vector<char> visited(count, 0);
    std::vector<const char*> pending{value};
    while (!pending.empty()) {
        const char* text = pending.back();
        pending.pop_back();
        for (const char* a = std::strchr(text, '&'); a; a = std::strchr(a + 1, '&')) {
            if (std::strncmp(a + 1, name, nameLength) == 0)
                return true;
            for (size_t i = 0; i < count; ++i) {
                const char* entityName = entities[2 * i];
                if (std::strncmp(a + 1, entityName, std::strlen(entityName)) == 0) {
                    if (!visited[i]) {
                        visited[i] = 1;
                        pending.push_back(entities[2 * i + 1]);
                    }
                    break;
                }
            }
        }
    }
    return false;
}

void parseXmlInstruction(XmlRoot* root, char* text, size_t length)
{
    text[length] = 0;
    char* p = text;
    while (*p && !isSeparator(*p))
        ++p;
    // Without a separator rest stays on the terminator, so the instruction gets an empty text. "pi
    // data x" is split into the target "pi" and the text "data x".
    char* rest = p;
    if (*p) {
        *p = 0;
        rest = p + 1;
        while (isSeparator(*rest))
            ++rest;
    }

    if (std::strcmp(text, "xml") == 0) {
        // The XML declaration is not stored as an instruction. Its standalone flag lets
        // parseXmlDoctype go on past parameter-entity references.
        const char* s = std::strstr(rest, "standalone");
        if (s) {
            s += 10;
            while (isSeparator(*s) || *s == '=' || *s == '"' || *s == '\'')
                ++s;
            if (std::strncmp(s, "yes", 3) == 0)
                root->standalone = 1;
        }
        return;
    }

    // The mark records whether the root tag had been opened when the instruction was read: '<'
    // before it, '>' from then on.
    const char position = root->name ? '>' : '<';
    const size_t lists = tableLength(root->instructions);
    for (size_t i = 0; i < lists; ++i) {
        char** list = root->instructions[i];
        if (std::strcmp(list[0], text) != 0)
            continue;
        // target, texts..., null, positions
        const size_t n = tableLength(list);
        // A list with one text has n = 2 and its positions, say "<", in slot 3. Adding a text
        // after the root tag makes the positions "<>" and the list target, text, text, null,
        // positions.
        char* positions = list[n + 1];
        const size_t count = std::strlen(positions);
        positions = xmlRealloc(positions, count + 2);
        positions[count] = position;
        positions[count + 1] = 0;
        // The moved string is stored before the list itself is grown: if that allocation throws,
        // the record must not keep a pointer to the block realloc has freed.
        list[n + 1] = positions;
        list = xmlRealloc(list, n + 3);
        list[n] = rest;
        list[n + 1] = nullptr;
        list[n + 2] = positions;
        root->instructions[i] = list;
        return;
    }
    auto* positions = static_cast<char*>(xmlAlloc(2));
    positions[0] = position;
    positions[1] = 0;
    char** list;
    try {
        list = static_cast<char**>(xmlAlloc(4 * sizeof(char*)));
    } catch (...) {
        std::free(positions);
        throw;
    }
    list[0] = text;
    list[1] = rest;
    list[2] = nullptr;
    list[3] = positions;
    root->instructions = appendList(root->instructions, list);
}

XmlRoot* setXmlError(XmlRoot* root, const char* position, const char* message, ...)
{
    int line = 1;
    if (position && root->workStart) {
        const auto end = reinterpret_cast<uintptr_t>(position);
        // A null position, or one outside the work area, leaves the line at 1. The count runs by
        // address and not to a terminator, because parsing has already put NUL bytes into the text
        // before this point.
        if (end >= reinterpret_cast<uintptr_t>(root->workStart) &&
            end <= reinterpret_cast<uintptr_t>(root->workEnd))
            for (const char* p = root->workStart; p != position; ++p)
                line += *p == '\n';
    }
    char format[192];
    std::snprintf(format, sizeof format, "[error near line %d]: %s", line, message);
    va_list arguments;
    va_start(arguments, message);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(root->errorText, sizeof root->errorText, format, arguments);
#pragma GCC diagnostic pop
    va_end(arguments);
    return root;
}

void freeXmlAttributes(char** list)
{
    if (!list || list == xmlEmptyList)
        return;
    // The flags string lies behind the null that ends the pairs, at slot 2n + 1, which is 3 for
    // one attribute. Strings without an ownership flag are left alone.
    size_t n = 0;
    while (list[2 * n])
        ++n;
    const char* flags = list[2 * n + 1];
    for (size_t i = 0; i < n; ++i) {
        const auto flag = static_cast<unsigned char>(flags[i]);
        if (flag & kXmlNameOwned)
            std::free(list[2 * i]);
        if (flag & kXmlTextOwned)
            std::free(list[2 * i + 1]);
    }
    std::free(list[2 * n + 1]);
    std::free(list);
}

void setXmlTextOwned(XmlNode* node)
{
    node->flags = static_cast<uint16_t>(node->flags | kXmlTextOwned);
}

void freeXmlTree(XmlNode* node)
{
    if (!node)
        return;
    // A node without a parent is taken for the record. Its tables are freed first, while the
    // record that points to them still exists.
    XmlNode* const stop = node->parent;
    XmlRoot* const record = stop ? nullptr : static_cast<XmlRoot*>(node);
    if (record)
        freeRecordTables(record);

    // Post-order without recursion: descend to a leaf, free it, go on with
    // its follower in document order or climb back to its parent (whose child
    // link has been cut by then).
    XmlNode* n = node;
    // For a root a with the children b and c, the link from a to b is cut and b is freed; its
    // ordered link leads to c, which is freed next. With no further child the walk climbs to a,
    // now a leaf, frees it and ends. The follower is read before the node is freed.
    while (n) {
        if (n->child) {
            XmlNode* child = n->child;
            n->child = nullptr;
            n = child;
            continue;
        }
        XmlNode* following = n->ordered ? n->ordered : (n->parent != stop ? n->parent : nullptr);
        freeXmlAttributes(n->attributes);
        if (n->flags & kXmlTextOwned)
            std::free(n->text);
        if (n->flags & kXmlNameOwned)
            std::free(n->name);
        if (n == record)
            std::free(record);
        else
            std::free(n);
        n = following;
    }
}
