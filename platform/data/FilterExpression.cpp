#include "platform/data/FilterExpression.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

enum class Tok { Ident, Text, Number, Op, LParen, RParen, And, Or, Not, Is, Null, End };

struct Token {
    Tok kind;
    std::string text;
    size_t pos = 0; // character offset in the expression, from 1
};

std::vector<Token> Tokenize(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0;
    auto fail = [&](const std::string& why) { throw EDatabaseError("Filtro inválido: " + why + " em \"" + s + "\""); };
    size_t inicio = 0;
    auto marca = [&] {
        for (size_t k = out.size(); k > 0 && out[k - 1].pos == 0; --k)
            out[k - 1].pos = inicio + 1;
    };
    while (i < s.size()) {
        marca();
        inicio = i;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '\'' || c == '"') {
            char q = s[i++];
            std::string v;
            for (;;) {
                if (i >= s.size())
                    fail("texto sem fim");
                if (s[i] == q) {
                    if (i + 1 < s.size() && s[i + 1] == q) {
                        v += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            out.push_back({Tok::Text, v});
        } else if (std::isdigit(c) ||
                   (c == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
                    (out.empty() || out.back().kind == Tok::Op || out.back().kind == Tok::LParen))) {
            size_t b = i++;
            while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == ','))
                ++i;
            out.push_back({Tok::Number, s.substr(b, i - b)});
        } else if (c == '(') {
            out.push_back({Tok::LParen, "("});
            ++i;
        } else if (c == ')') {
            out.push_back({Tok::RParen, ")"});
            ++i;
        } else if (c == '=' || c == '<' || c == '>') {
            std::string op(1, s[i++]);
            if (i < s.size() && (s[i] == '=' || (op == "<" && s[i] == '>')))
                op += s[i++];
            out.push_back({Tok::Op, op});
        } else if (c == '[') {
            size_t e = s.find(']', i);
            if (e == std::string::npos)
                fail("nome sem ']'");
            out.push_back({Tok::Ident, s.substr(i + 1, e - i - 1)});
            i = e + 1;
        } else if (std::isalpha(c) || c == '_' || c >= 0x80) {
            size_t b = i;
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' ||
                                    static_cast<unsigned char>(s[i]) >= 0x80 || s[i] == '.'))
                ++i;
            std::string word = s.substr(b, i - b);
            std::string up = UpperCase(word);
            Tok k = up == "AND"    ? Tok::And
                    : up == "OR"   ? Tok::Or
                    : up == "NOT"  ? Tok::Not
                    : up == "IS"   ? Tok::Is
                    : up == "NULL" ? Tok::Null
                                   : Tok::Ident;
            out.push_back({k, word});
        } else {
            fail(std::string("caractere '") + s[i] + "'");
        }
    }
    marca();
    inicio = s.size();
    out.push_back({Tok::End, ""});
    marca();
    return out;
}

} // namespace

struct TFilterExpression::Node {
    enum Kind { And, Or, Not, Compare, IsNull } kind;
    // And, Or: every term of the chain, so long chains need no recursion; Not: its one term.
    std::vector<std::unique_ptr<Node>> items;
    // Compare: operands are field names or literals.
    struct Operand {
        bool field = false;
        bool null = false;
        Variant value;
        std::string name;
        // a field's place in FieldNames()
        size_t at = 0;
    } a, b;
    // Compare: the operator, read once from its text.
    enum Op { Eq, Ne, Lt, Gt, Le, Ge } op = Eq;
    bool negate = false;
};

namespace {

using Node = TFilterExpression::Node;

class Parser {
public:
    Parser(std::vector<Token> t, const std::string& src) : toks_(std::move(t)), src_(src) {}

    std::unique_ptr<Node> Parse() {
        auto n = Or();
        if (Peek().kind != Tok::End)
            Fail("sobra \"" + Peek().text + "\"");
        return n;
    }

private:
    const Token& Peek() const { return toks_[pos_]; }
    const Token& Take() { return toks_[pos_++]; }
    [[noreturn]] void Fail(const std::string& why) const {
        throw EDatabaseError("Filtro inválido: " + why + " em \"" + src_ + "\"");
    }

    // Parentheses and NOTs nest at most this deep, so parsing and evaluating keep a bounded stack.
    static constexpr int MaxNesting = 256;

    std::unique_ptr<Node> Chain(Node::Kind kind, Tok separator, std::unique_ptr<Node> (Parser::*term)()) {
        auto first = (this->*term)();
        if (Peek().kind != separator)
            return first;
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->items.push_back(std::move(first));
        while (Peek().kind == separator) {
            Take();
            n->items.push_back((this->*term)());
        }
        return n;
    }
    std::unique_ptr<Node> Or() { return Chain(Node::Or, Tok::Or, &Parser::And); }
    std::unique_ptr<Node> And() { return Chain(Node::And, Tok::And, &Parser::Not); }
    std::unique_ptr<Node> Not() {
        if (Peek().kind != Tok::Not && Peek().kind != Tok::LParen)
            return Comparison();
        if (depth_ >= MaxNesting)
            Fail("mais de " + std::to_string(MaxNesting) + " níveis de parênteses ou NOT na posição " +
                 std::to_string(Peek().pos));
        ++depth_;
        std::unique_ptr<Node> n;
        if (Take().kind == Tok::Not) {
            n = std::make_unique<Node>();
            n->kind = Node::Not;
            n->items.push_back(Not());
        } else {
            n = Or();
            if (Take().kind != Tok::RParen)
                Fail("falta ')'");
        }
        --depth_;
        return n;
    }
    Node::Operand Operand() {
        const Token& t = Take();
        Node::Operand o;
        switch (t.kind) {
        case Tok::Ident:
            o.field = true;
            o.name = t.text;
            break;
        case Tok::Text:
            o.value = Variant(t.text);
            break;
        case Tok::Number: {
            std::string n = t.text;
            for (char& c : n)
                if (c == '.')
                    c = ',';
            o.value = n.find(',') == std::string::npos ? Variant(static_cast<long long>(StrToInt64(n)))
                                                       : Variant(StrToFloat(n));
            break;
        }
        case Tok::Null:
            o.null = true;
            break;
        default:
            Fail("operando esperado antes de \"" + t.text + "\"");
        }
        return o;
    }
    std::unique_ptr<Node> Comparison() {
        auto n = std::make_unique<Node>();
        n->a = Operand();
        if (Peek().kind == Tok::Is) {
            Take();
            n->kind = Node::IsNull;
            if (Peek().kind == Tok::Not) {
                Take();
                n->negate = true;
            }
            if (Take().kind != Tok::Null)
                Fail("NULL esperado depois de IS");
            return n;
        }
        if (Peek().kind != Tok::Op)
            Fail("operador esperado");
        n->kind = Node::Compare;
        const std::string& op = Take().text;
        if (op == "=")
            n->op = Node::Eq;
        else if (op == "<>")
            n->op = Node::Ne;
        else if (op == "<")
            n->op = Node::Lt;
        else if (op == ">")
            n->op = Node::Gt;
        else if (op == "<=")
            n->op = Node::Le;
        else if (op == ">=")
            n->op = Node::Ge;
        else
            Fail("operador \"" + op + "\"");
        n->b = Operand();
        return n;
    }

    std::vector<Token> toks_;
    size_t pos_ = 0;
    int depth_ = 0;
    const std::string& src_;
};

// A blank value equals the empty text and NULL only.
bool Blank(const Variant& v) {
    if (v.IsClear())
        return true;
    const std::string* s = v.IfString();
    return s && s->empty();
}

// field(operand, scratch) gives a field operand's value, in place or in scratch.
template <class F> bool Eval(const Node& n, const F& field, bool ci) {
    // A literal is read in place; a field's value is read in place or fetched into its slot.
    auto operand = [&](const Node::Operand& o, Variant& slot) -> const Variant& {
        if (o.null)
            return slot = Variant::Null();
        if (o.field)
            return field(o, slot);
        return o.value;
    };
    switch (n.kind) {
    case Node::And:
        for (const auto& t : n.items)
            if (!Eval(*t, field, ci))
                return false;
        return true;
    case Node::Or:
        for (const auto& t : n.items)
            if (Eval(*t, field, ci))
                return true;
        return false;
    case Node::Not:
        return !Eval(*n.items.front(), field, ci);
    case Node::IsNull: {
        Variant slot;
        const bool isNull = Blank(operand(n.a, slot));
        return n.negate ? !isNull : isNull;
    }
    case Node::Compare:
        break;
    }
    Variant slotA, slotB;
    const Variant& a = operand(n.a, slotA);
    const Variant& b = operand(n.b, slotB);
    const bool blankA = Blank(a), blankB = Blank(b);
    if (blankA || blankB) {
        const bool both = blankA && blankB;
        if (n.op == Node::Eq)
            return both;
        if (n.op == Node::Ne)
            return !both;
        return false;
    }
    int c;
    if (const std::string* ta = a.IfString(), *tb = b.IfString(); ci && ta && tb)
        c = CompareText(*ta, *tb);
    else
        c = a.Compare(b);
    switch (n.op) {
    case Node::Eq:
        return c == 0;
    case Node::Ne:
        return c != 0;
    case Node::Lt:
        return c < 0;
    case Node::Gt:
        return c > 0;
    case Node::Le:
        return c <= 0;
    case Node::Ge:
        break;
    }
    return c >= 0;
}

// Numbers every field operand by its name's place in names, adding the names not met before.
void NameFields(Node& n, std::vector<std::string>& names) {
    for (auto& t : n.items)
        NameFields(*t, names);
    for (Node::Operand* o : {&n.a, &n.b}) {
        if (!o->field)
            continue;
        auto it = std::find(names.begin(), names.end(), o->name);
        o->at = static_cast<size_t>(it - names.begin());
        if (it == names.end())
            names.push_back(o->name);
    }
}

} // namespace

TFilterExpression::TFilterExpression(const std::string& text) : root_(Parser(Tokenize(text), text).Parse()) {
    NameFields(*root_, names_);
}
TFilterExpression::~TFilterExpression() = default;
TFilterExpression::TFilterExpression(TFilterExpression&&) noexcept = default;
TFilterExpression& TFilterExpression::operator=(TFilterExpression&&) noexcept = default;

bool TFilterExpression::Evaluate(const std::function<Variant(const std::string&)>& fieldValue,
                                 bool caseInsensitive) const {
    return Eval(
        *root_,
        [&](const Node::Operand& o, Variant& scratch) -> const Variant& { return scratch = fieldValue(o.name); },
        caseInsensitive);
}

bool TFilterExpression::EvaluateInPlace(const TFieldRef& fieldValue, bool caseInsensitive) const {
    return Eval(
        *root_, [&](const Node::Operand& o, Variant& scratch) -> const Variant& { return fieldValue(o.name, scratch); },
        caseInsensitive);
}

bool TFilterExpression::EvaluateAt(const TFieldAt& fieldValue, bool caseInsensitive) const {
    return Eval(
        *root_, [&](const Node::Operand& o, Variant& scratch) -> const Variant& { return fieldValue(o.at, scratch); },
        caseInsensitive);
}
