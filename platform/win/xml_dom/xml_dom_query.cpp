/*
 * Parses a location path into a Query and finds the first tree node it selects. ParseQuery checks
 * the length and lets Parser read the text once from left to right, rejecting the whole query at
 * the first thing it does not know. SelectFirst picks the starting node and hands over to Walk,
 * which takes one step per recursion level and asks Candidates for the nodes that step allows.
 */
#include "xml_dom_query.h"

#include <cstring>

namespace xml_dom {

namespace {

// Long enough for any real part query; a bound keeps a hostile text from
// costing more than a scan.
constexpr size_t kMaxQueryLength = 4096;
// Also bounds the recursion in Walk, which goes one level deeper per step.
constexpr size_t kMaxSteps = 64;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Colon and dot count as name characters, so "p:item" is read as one name and a lone "." also
// arrives as a name; ParseStep sorts these out.
bool IsNameChar(char c) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;  // UTF-8 of a non-ASCII name character
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}

// Holds a reference to the text, which must outlive the parser. i_ moves forward and stays at or
// below the text's length.
class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    // Steps are separated by single slashes. "a//b" and "a/" both fail, because ParseStep then
    // finds an empty name.
    std::optional<Query> Run() {
        Query q;
        SkipSpace();
        if (Peek() == '/') {
            q.absolute = true;
            ++i_;
            SkipSpace();
            if (AtEnd()) return std::nullopt;  // "/" alone selects the document, never needed
        }
        while (true) {
            Step step;
            if (!ParseStep(step)) return std::nullopt;
            q.steps.push_back(std::move(step));
            if (q.steps.size() > kMaxSteps) return std::nullopt;
            SkipSpace();
            if (AtEnd()) break;
            if (Peek() != '/') return std::nullopt;
            ++i_;
            SkipSpace();
        }
        return q;
    }

private:
    bool AtEnd() const { return i_ >= s_.size(); }
    // The '\0' at the end equals none of the characters the parser looks for, so callers need no
    // separate end test.
    char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(s_[i_])) ++i_;
    }

    std::string Name() {
        size_t start = i_;
        while (!AtEnd() && IsNameChar(s_[i_])) ++i_;
        return s_.substr(start, i_ - start);
    }

    bool ParseStep(Step& step) {
        // Must be tested before Name(), which would swallow both dots as a name.
        if (s_.compare(i_, 2, "..") == 0) {
            i_ += 2;
            step.kind = Step::kParent;
        } else if (Peek() == '*') {
            ++i_;
            step.kind = Step::kAny;
        } else {
            std::string name = Name();
            if (name.empty()) return false;
            if (name == ".") {
                step.kind = Step::kSelf;
            } else {
                if (name.front() == ':' || name.back() == ':' || name.front() == '.' || name.front() == '-')
                    return false;
                step.name = std::move(name);
            }
        }
        SkipSpace();
        while (Peek() == '[') {
            ++i_;
            Predicate p;
            if (!ParsePredicate(p)) return false;
            step.predicates.push_back(std::move(p));
            SkipSpace();
        }
        return true;
    }

    bool ParsePredicate(Predicate& p) {
        SkipSpace();
        if (Peek() == '@') {
            ++i_;
            p.attribute = Name();
            if (p.attribute.empty()) return false;
            SkipSpace();
            if (Peek() != '=') return false;
            ++i_;
            SkipSpace();
            char quote = Peek();
            if (quote != '\'' && quote != '"') return false;
            // The value ends at the next quote of the same kind, so it may contain the other kind;
            // there is no escape.
            size_t close = s_.find(quote, i_ + 1);
            if (close == std::string::npos) return false;
            p.value = s_.substr(i_ + 1, close - i_ - 1);
            i_ = close + 1;
        } else {
            size_t start = i_;
            size_t n = 0;
            while (!AtEnd() && s_[i_] >= '0' && s_[i_] <= '9') {
                // Nine digits at most keeps n at or below 999999999, which cannot overflow.
                // Positions count from 1, so [0] is refused below.
                if (i_ - start >= 9) return false;
                n = n * 10 + size_t(s_[i_] - '0');
                ++i_;
            }
            if (i_ == start || n == 0) return false;
            p.position = n;
        }
        SkipSpace();
        if (Peek() != ']') return false;
        ++i_;
        return true;
    }

    const std::string& s_;
    size_t i_ = 0;
};

// A missing attribute does not match even an empty value: [@x=''] accepts x="" but not an element
// without x.
bool AttributeEquals(xmlNodePtr element, const Predicate& p) {
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        if (QualifiedName(reinterpret_cast<xmlNode*>(a)) != p.attribute) continue;
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
        bool equal = value ? p.value == reinterpret_cast<const char*>(value) : p.value.empty();
        xmlFree(value);
        return equal;
    }
    return false;
}

// Predicates filter one after another, and positions are recounted after each. With three a
// elements whose t is x, y, x, the step a[@t='x'][2] keeps the third, while a[2][@t='x'] keeps
// none.
std::vector<xmlNodePtr> Candidates(const Step& step, xmlNodePtr context) {
    std::vector<xmlNodePtr> out;
    switch (step.kind) {
        case Step::kSelf:
            out.push_back(context);
            break;
        case Step::kParent:
            if (context->parent && context->type != XML_DOCUMENT_NODE) out.push_back(context->parent);
            break;
        case Step::kAny:
        case Step::kName:
            for (xmlNodePtr c = context->children; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE) continue;
                if (step.kind == Step::kName && QualifiedName(c) != step.name) continue;
                out.push_back(c);
            }
            break;
    }
    for (const Predicate& p : step.predicates) {
        std::vector<xmlNodePtr> kept;
        for (size_t k = 0; k < out.size(); ++k) {
            if (p.attribute.empty() ? p.position == k + 1
                                    : (out[k]->type == XML_ELEMENT_NODE && AttributeEquals(out[k], p)))
                kept.push_back(out[k]);
        }
        out.swap(kept);
    }
    return out;
}

// Searches depth first and backtracks: for "a/b", when the first a has no b, the next a is tried.
// Null means that every branch failed.
xmlNodePtr Walk(const Query& q, size_t index, xmlNodePtr context) {
    if (index == q.steps.size()) return context;
    for (xmlNodePtr candidate : Candidates(q.steps[index], context)) {
        if (xmlNodePtr found = Walk(q, index + 1, candidate)) return found;
    }
    return nullptr;
}

}  // namespace

// Uses the prefix, not the namespace address, so an element in a default namespace is matched by
// its bare local name.
std::string QualifiedName(const xmlNode* node) {
    std::string name = node->name ? reinterpret_cast<const char*>(node->name) : "";
    if (node->ns && node->ns->prefix) return reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
    return name;
}

std::optional<Query> ParseQuery(const std::string& text) {
    if (text.empty() || text.size() > kMaxQueryLength) return std::nullopt;
    return Parser(text).Run();
}

xmlNodePtr SelectFirst(const Query& query, xmlNodePtr context) {
    if (!context) return nullptr;
    if (query.absolute) {
        // An absolute path starts at the document node, so its first name is compared with the
        // root element. A document's own doc field points to itself, so this works from there too.
        xmlDocPtr doc = context->doc;
        if (!doc) return nullptr;
        context = reinterpret_cast<xmlNodePtr>(doc);
    }
    return Walk(query, 0, context);
}

}  // namespace xml_dom
