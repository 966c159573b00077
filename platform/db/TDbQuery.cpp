/*
 * Runs a parameterised SQL statement on a connection and walks its rows. The SQL lines are turned
 * into a positional text and a parameter list on first use after a change; a run then closes the
 * previous result, binds the stored values and executes. Open goes on to build the fields, which
 * all get the same cursor, so a kept field follows both a row move and a reopened result. ExecSQL
 * copies output parameters instead and sets the rows aside, leaving the query closed.
 */
#include "platform/db/TDbQuery.h"

#include "platform/db/SqlScanner.h"

#include <unordered_map>
#include <unordered_set>

namespace {

// The positional form of a text, from the texts this thread parsed lately: the fixed statements of a DAO run
// again and again through new queries. Long texts, rarely run twice, are parsed each time.
const TParsedSql& Parsed(const std::string& text, TParsedSql& own) {
    constexpr size_t kMaxEntries = 256;
    constexpr size_t kMaxText = 64 * 1024;
    if (text.size() > kMaxText) {
        own = ParseSqlParams(text);
        return own;
    }
    thread_local std::unordered_map<std::string, TParsedSql> cache;
    if (const auto it = cache.find(text); it != cache.end())
        return it->second;
    // The whole cache goes at once when a 257th text comes, and references returned earlier die
    // with it; SyncParams therefore copies the text and names right away.
    if (cache.size() >= kMaxEntries)
        cache.clear();
    return cache.emplace(text, ParseSqlParams(text)).first->second;
}

// Column names hashed and compared as SameName compares them (ASCII case aside), with no upper-cased copies.
struct TNomeHash {
    size_t operator()(const std::string& s) const noexcept {
        // Names that compare equal must hash equal: folding a-z to upper case puts Id and ID in
        // one bucket, while other bytes go in as they are.
        size_t h = 14695981039346656037ull;
        for (const char c : s)
            h = (h ^ static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c)) * 1099511628211ull;
        return h;
    }
};
struct TNomeIgual {
    bool operator()(const std::string& a, const std::string& b) const noexcept { return SameName(a, b); }
};

} // namespace

TDbQuery::TDbQuery(TDbConnection* conn) : conn_(conn) {}

TDbQuery::~TDbQuery() = default;

void TDbQuery::SetConnection(TDbConnection* conn) {
    // The open rows came from the old connection, so they are let go first; the SQL text and the
    // parameters stay.
    Close();
    conn_ = conn;
}

// Does nothing for declared parameters. parsed_ is needed beside parsedFrom_ because an empty SQL
// text would equal the initial empty list and look already handled.
void TDbQuery::SyncParams() {
    if (!autoParams_)
        return;
    // Compared line by line, so that a run of an unchanged statement builds no text.
    if (parsed_ && sql_.Items() == parsedFrom_)
        return;
    const std::string text = sql_.Text();
    if (paramCheck_) {
        TParsedSql own;
        const TParsedSql& p = Parsed(text, own);
        sendText_ = p.Text;
        paramNames_ = p.Names;
    } else {
        sendText_ = text;
        paramNames_.clear();
    }
    params_.Rebuild(paramNames_);
    // Noted last, so that if parsing throws, the text still counts as new and the next call tries
    // again.
    parsedFrom_ = sql_.Items();
    parsed_ = true;
}

TDbParams& TDbQuery::Params() {
    SyncParams();
    return params_;
}

TDbParam& TDbQuery::ParamByName(std::string_view name) {
    return Params().ParamByName(name);
}

TDbParam* TDbQuery::FindParam(std::string_view name) {
    return Params().FindParam(name);
}

const std::string& TDbQuery::BuildStatement(std::string&, std::vector<TDbParam*>& refs) {
    SyncParams();
    // The parameters of the last run, unless some were added or removed since.
    if (&refs == &refs_ && refsGeneration_ == params_.Generation() && refs.size() == paramNames_.size())
        return sendText_;
    // Position i of refs stands for $i+1. An array other than refs_ is filled anew on each call,
    // since the generation is recorded for refs_ alone.
    refs.clear();
    for (size_t i = 0; i < paramNames_.size(); ++i)
        refs.push_back(&params_[static_cast<int>(i)]);
    if (&refs == &refs_)
        refsGeneration_ = params_.Generation();
    return sendText_;
}

// The binds borrow the parameters' own buffers, so no parameter may change or be removed between
// this and Execute.
void TDbQuery::Bind(const std::vector<TDbParam*>& refs) {
    const size_t n = refs.size();
    binds_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const TDbParam& p = *refs[i];
        const TFieldType t = p.DataType();
        // A non-null blob of no bytes is not caught here: it keeps a non-null pointer with length
        // 0, unlike an empty string.
        const bool emptyText = (t == ftString || t == ftMemo || t == ftUnknown) && p.Raw().empty();
        const TParamType d = p.ParamType();
        const bool noValue = d == ptOutput || d == ptResult;
        binds_[i].Type = t;
        binds_[i].Value = p.IsNull() || emptyText || noValue ? nullptr : p.Raw().c_str();
        binds_[i].Length = noValue ? 0 : static_cast<int>(p.Raw().size());
        binds_[i].Direction = d;
    }
}

void TDbQuery::Run() {
    if (!conn_)
        throw EDbError("Nenhuma conexão foi atribuída à consulta.");
    Close();
    const std::string& text = BuildStatement(runText_, refs_);
    Bind(refs_);
    // A run that fails leaves the count of the last one.
    std::unique_ptr<TDbRows> r = conn_->Execute(text, binds_, autoPrepare_);
    done_.reset();
    result_ = std::move(r);
    rowsAffected_ = -1;
}

// After Open the rows are in result_, after ExecSQL in done_; with neither, the count is 0. The
// answer is kept, so it outlives the rows.
int TDbQuery::RowsAffected() const noexcept {
    if (rowsAffected_ < 0) {
        const TDbRows* r = result_ ? result_.get() : done_.get();
        rowsAffected_ = r ? r->RowsAffected() : 0;
    }
    return rowsAffected_;
}

void TDbQuery::MakeFields() {
    const TDbRows* r = result_.get();
    const int nf = r->Columns();
    // The same columns as last time keep their field objects, so references taken before stay good.
    bool same = static_cast<int>(layout_.size()) == nf;
    for (int i = 0; same && i < nf; ++i)
        same = r->SameColumn(i, layout_[static_cast<size_t>(i)]);
    if (!same) {
        // Copied aside first, so an exception while reading the columns leaves layout_ and fields_
        // as they were.
        std::vector<TDbColumn> columns;
        columns.reserve(static_cast<size_t>(nf));
        for (int i = 0; i < nf; ++i)
            columns.push_back(r->Column(i));
        fields_.clear();
        fields_.reserve(nf);
        layout_ = std::move(columns);
        cursor_.Res = r;
        // The names given so far, compared as field look-ups compare them; wide results stay linear.
        std::unordered_set<std::string, TNomeHash, TNomeIgual> usados;
        usados.reserve(static_cast<size_t>(nf));
        for (int i = 0; i < nf; ++i) {
            std::string name = layout_[i].Name;
            // A repeated column name gets a suffix, so each field can be found by name.
            if (usados.count(name)) {
                int k = 1;
                while (usados.count(name + "_" + std::to_string(k)))
                    ++k;
                // Three columns named ID become ID, ID_1 and ID_2; for ID, ID, ID_1 the last finds
                // its name taken and becomes ID_1_1.
                name += "_" + std::to_string(k);
            }
            // Must come before the next line, which moves the name away.
            usados.insert(name);
            fields_.emplace_back(&cursor_, i, std::move(name), layout_[i]);
        }
    }
    cursor_.Res = r;
    cursor_.Rows = r->Rows();
    cursor_.Row = 0;
    eof_ = cursor_.Rows == 0;
    bof_ = true;
}

void TDbQuery::Open() {
    Run();
    MakeFields();
}

// The count is read while the rows still exist. fields_ and layout_ are left in place, so that the
// next Open can recognise the same columns.
void TDbQuery::Close() noexcept {
    if (result_)
        RowsAffected();
    cursor_ = TDbCursor{};
    result_.reset();
    eof_ = bof_ = true;
}

std::unique_ptr<TDbRows> TDbQuery::TakeResult() noexcept {
    // Read before the move, because Close would find no result to ask. Returns null when nothing
    // is open.
    RowsAffected();
    std::unique_ptr<TDbRows> r = std::move(result_);
    Close();
    return r;
}

void TDbQuery::ExecSQL() {
    Run();
    // Reads result_, so it must run before the rows move to done_.
    FetchOutParams(false);
    done_ = std::move(result_);
}

// Works in two passes: names first, then position for what is left. With columns A, B and outputs
// X, B, the second takes column B and X then gets A.
void TDbQuery::FetchOutParams(bool byPosition) {
    const TDbRows* r = result_.get();
    if (!r->HasResultSet() || r->Rows() == 0)
        return;
    const int nf = r->Columns();
    std::vector<std::string> names(static_cast<size_t>(nf));
    for (int i = 0; i < nf; ++i)
        names[static_cast<size_t>(i)] = r->Column(i).Name;
    std::vector<bool> used(nf, false);
    std::vector<TDbParam*> unmatched;
    for (int i = 0; i < params_.Count(); ++i) {
        TDbParam& p = params_[i];
        if (p.ParamType() != ptOutput && p.ParamType() != ptInputOutput && p.ParamType() != ptResult)
            continue;
        int col = 0;
        // Skipping used columns lets two parameters of one name take two columns of that name.
        while (col < nf && (used[col] || !SameName(names[static_cast<size_t>(col)], p.Name())))
            ++col;
        if (col < nf) {
            used[col] = true;
            p.SetRaw(r->Value(0, col), r->IsNull(0, col));
        } else {
            unmatched.push_back(&p);
        }
    }
    if (!byPosition)
        return;
    int col = 0;
    for (TDbParam* p : unmatched) {
        while (col < nf && used[col])
            ++col;
        // With no columns left, the remaining parameters keep the values they had.
        if (col == nf)
            break;
        used[col] = true;
        p->SetRaw(r->Value(0, col), r->IsNull(0, col));
    }
}

void TDbQuery::First() noexcept {
    cursor_.Row = 0;
    eof_ = cursor_.Rows == 0;
    bof_ = true;
}

// On three rows, two calls reach the last row and the third only sets Eof.
void TDbQuery::Next() noexcept {
    if (cursor_.Row + 1 < cursor_.Rows) {
        ++cursor_.Row;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

// After Eof the last row is still current, so this goes to the one before it. On the first row it
// only sets Bof.
void TDbQuery::Prior() noexcept {
    if (cursor_.Row > 0) {
        --cursor_.Row;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

// Eof is set at once, without a further Next, while Bof stays false even when there is a single
// row.
void TDbQuery::Last() noexcept {
    cursor_.Row = cursor_.Rows > 0 ? cursor_.Rows - 1 : 0;
    eof_ = true;
    bof_ = cursor_.Rows == 0;
}

// A closed query finds nothing, although the old field objects are still held. Repeated columns
// are found under their suffixed names.
TDbField* TDbQuery::FindField(std::string_view name) noexcept {
    if (!Active())
        return nullptr;
    for (auto& f : fields_) {
        if (SameName(f.FieldName(), name))
            return &f;
    }
    return nullptr;
}

TDbField& TDbQuery::Fields(int i) {
    if (i < 0 || i >= FieldCount())
        throw EDbError("Campo de número " + std::to_string(i) + " não existe");
    return fields_[i];
}

TDbField& TDbQuery::FieldByName(std::string_view name) {
    if (TDbField* f = FindField(name))
        return *f;
    throw EDbError("Campo '" + std::string(name) + "' não encontrado");
}
