#include "platform/data/FilterExpression.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <cctype>
#include <vector>

namespace {

enum class Tok { Ident, Text, Number, Op, LParen, RParen, And, Or, Not, Is, Null, End };

struct Token {
    Tok kind;
    std::string text;
};

std::vector<Token> Tokenize(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0;
    auto fail = [&](const std::string& why) { throw EDatabaseError("Filtro inválido: " + why + " em \"" + s + "\""); };
    while (i < s.size()) {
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
        } else if (std::isdigit(c) || (c == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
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
            Tok k = up == "AND" ? Tok::And
                    : up == "OR" ? Tok::Or
                    : up == "NOT" ? Tok::Not
                    : up == "IS" ? Tok::Is
                    : up == "NULL" ? Tok::Null
                                   : Tok::Ident;
            out.push_back({k, word});
        } else {
            fail(std::string("caractere '") + s[i] + "'");
        }
    }
    out.push_back({Tok::End, ""});
    return out;
}

} // namespace

struct TFilterExpression::Node {
    enum Kind { And, Or, Not, Compare, IsNull } kind;
    std::unique_ptr<Node> left, right;
    // Compare: operands are field names or literals.
    struct Operand {
        bool field = false;
        bool null = false;
        Variant value;
        std::string name;
    } a, b;
    std::string op;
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
    Token Take() { return toks_[pos_++]; }
    [[noreturn]] void Fail(const std::string& why) const {
        throw EDatabaseError("Filtro inválido: " + why + " em \"" + src_ + "\"");
    }

    std::unique_ptr<Node> Or() {
        auto l = And();
        while (Peek().kind == Tok::Or) {
            Take();
            auto n = std::make_unique<Node>();
            n->kind = Node::Or;
            n->left = std::move(l);
            n->right = And();
            l = std::move(n);
        }
        return l;
    }
    std::unique_ptr<Node> And() {
        auto l = Not();
        while (Peek().kind == Tok::And) {
            Take();
            auto n = std::make_unique<Node>();
            n->kind = Node::And;
            n->left = std::move(l);
            n->right = Not();
            l = std::move(n);
        }
        return l;
    }
    std::unique_ptr<Node> Not() {
        if (Peek().kind == Tok::Not) {
            Take();
            auto n = std::make_unique<Node>();
            n->kind = Node::Not;
            n->left = Not();
            return n;
        }
        if (Peek().kind == Tok::LParen) {
            Take();
            auto n = Or();
            if (Take().kind != Tok::RParen)
                Fail("falta ')'");
            return n;
        }
        return Comparison();
    }
    Node::Operand Operand() {
        Token t = Take();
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
        n->op = Take().text;
        n->b = Operand();
        return n;
    }

    std::vector<Token> toks_;
    size_t pos_ = 0;
    const std::string& src_;
};

bool Eval(const Node& n, const std::function<Variant(const std::string&)>& field, bool ci) {
    auto value = [&](const Node::Operand& o) -> Variant {
        if (o.null)
            return Variant::Null();
        return o.field ? field(o.name) : o.value;
    };
    switch (n.kind) {
    case Node::And:
        return Eval(*n.left, field, ci) && Eval(*n.right, field, ci);
    case Node::Or:
        return Eval(*n.left, field, ci) || Eval(*n.right, field, ci);
    case Node::Not:
        return !Eval(*n.left, field, ci);
    case Node::IsNull: {
        Variant v = value(n.a);
        bool isNull = v.IsClear() || (v.VarType() == varString && v.AsString().empty());
        return n.negate ? !isNull : isNull;
    }
    case Node::Compare:
        break;
    }
    Variant a = value(n.a), b = value(n.b);
    auto blank = [](const Variant& v) { return v.IsClear() || (v.VarType() == varString && v.AsString().empty()); };
    if (blank(a) || blank(b)) {
        // A blank field equals the empty text and NULL only.
        bool both = blank(a) && blank(b);
        if (n.op == "=")
            return both;
        if (n.op == "<>")
            return !both;
        return false;
    }
    int c;
    if (ci && a.VarType() == varString && b.VarType() == varString)
        c = CompareText(a.AsString(), b.AsString());
    else
        c = a.Compare(b);
    if (n.op == "=")
        return c == 0;
    if (n.op == "<>")
        return c != 0;
    if (n.op == "<")
        return c < 0;
    if (n.op == ">")
        return c > 0;
    if (n.op == "<=")
        return c <= 0;
    return c >= 0;
}

} // namespace

TFilterExpression::TFilterExpression(const std::string& text) : root_(Parser(Tokenize(text), text).Parse()) {}
TFilterExpression::~TFilterExpression() = default;
TFilterExpression::TFilterExpression(TFilterExpression&&) noexcept = default;
TFilterExpression& TFilterExpression::operator=(TFilterExpression&&) noexcept = default;

bool TFilterExpression::Evaluate(const std::function<Variant(const std::string&)>& fieldValue,
                                 bool caseInsensitive) const {
    return Eval(*root_, fieldValue, caseInsensitive);
}
