/*
 * Turns errors that escape events and dataset operations into a modal notice, writing each one to
 * the log first. TrataErroBanco picks the route by exception type: engine errors go to
 * ExibeErroMotor, other database errors get a few phrases translated, and the rest go to a plain
 * error box. For an engine error the constraint name is extracted, split into table and column
 * codes, looked up in the dictionary tables, and poured into a sentence template. erro_, original_
 * and traduzido_ carry the error on show between these steps. The constructor installs handlers
 * that capture this object, so the destructor has to take them down.
 */
#include "sales/shell/KVFMSGER.h"

#include "platform/db/DbError.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/MensagemErroBanco.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/log/KVULogErro.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

#include <array>

namespace {

// Lower case letters are not accepted, so the text must already be upper case, as
// ExtraiNomeRestricao makes it before scanning.
bool CaracterDoNome(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The table prefixes of the schema and the letter that replaces each in a constraint name.
struct TPrefixoTabela {
    const char* Prefixo;
    const char* Letra;
};
// Each prefix is three characters long, which DobraPrefixoTabela relies on when it cuts at
// position 3. KV_ folds to no letter at all, so its tables keep their bare code.
constexpr std::array<TPrefixoTabela, 6> kPrefixos = {{
    {"KV_", ""},
    {"TD_", "D"},
    {"TL_", "L"},
    {"TW_", "W"},
    {"TP_", "P"},
    {"TR_", "R"},
}};

// "KV_USU_CODUSU" gives "USU_CODUSU", "TD_FIL_X" gives "DFIL_X"; false without a known prefix.
bool DobraPrefixoTabela(const std::string& pTexto, std::string& pDobrado) {
    for (const TPrefixoTabela& p : kPrefixos)
        if (pTexto.rfind(p.Prefixo, 0) == 0) {
            pDobrado = p.Letra + pTexto.substr(3);
            return true;
        }
    return false;
}

// Replaces the first occurrence and leaves later ones alone; a text without the searched phrase
// comes back unchanged. This lets TrataErroBanco chain several replacements without testing each.
std::string TrocaPrimeira(const std::string& pTexto, const std::string& pProcura, const std::string& pTroca) {
    const size_t p = pTexto.find(pProcura);
    if (p == std::string::npos)
        return pTexto;
    return pTexto.substr(0, p) + pTroca + pTexto.substr(p + pProcura.size());
}

// The template's "%s" in turn take the arguments; templates with fewer use the first ones.
std::string Preenche(const std::string& pModelo, const std::array<std::string, 4>& pArgumentos) {
    std::string r;
    size_t usados = 0;
    for (size_t i = 0; i < pModelo.size(); ++i) {
        // A "%s" beyond the fourth, or a percent sign followed by anything else, is copied as it
        // stands. Filling "%s, x %s" with A and B gives "A, x B".
        if (pModelo[i] == '%' && i + 1 < pModelo.size() && pModelo[i + 1] == 's' && usados < pArgumentos.size()) {
            // The argument is appended to the result and not scanned again, so a "%s" inside a
            // user's table name cannot consume the next argument.
            r += pArgumentos[usados++];
            ++i;
        } else
            r += pModelo[i];
    }
    return r;
}

// Indexed by TmsgDBErro::Tipo, so the order must match the table of prefixes in
// DecodificaRestricao. The foreign key template at index 1 takes four arguments and the others use
// the first one or two.
const char* const kModelos[] = {
    "%s, já existe um item com este código. Defina um código exclusivo e tente novamente.",
    "Ocorreu uma das situações abaixo:\r\n1) %s, tentou-se gravar um código que precisar existir em %s. Entre com um "
    "código existente e tente mais uma vez.\r\n2) Antes de eliminar um código %s, é preciso eliminá-lo em %s.",
    "%s, tentou-se gravar um valor em %s que não é válido. Verifique os valores permitidos e tente novamente.",
    "%s, faltou definir um valor para %s. Informe qual o valor e tente outra vez.",
    "%s, tentou-se gravar um valor em %s que já é utilizado.",
    "%s, tentou-se gravar um valor em %s que já é utilizado.",
};

// The server's primary message: the constraint names stand there, the detail may hold typed values.
std::string MensagemPrimaria(const EDbError& pErro) {
    return pErro.Info().Message.empty() ? std::string(pErro.what()) : pErro.Info().Message;
}

} // namespace

bool ExtraiNomeRestricao(const std::string& pTexto, std::string& pNome) {
    // Quotes go first and case is folded, so a quoted "pk_usu" in a server text is found as
    // PK_USU.
    const std::string t = UpperCase(SubstituiTexto(pTexto, "\"", "", false));
    // The order of this list decides, not the position in the text: a text with both FK_A and PK_B
    // gives PK_B. The two-letter forms come after the same letters with an underscore, so they
    // serve names written without one.
    static const char* const prefixos[] = {"PK_", "FK_", "CK_", "NN_", "AK_", "I_UQ_", "UQ_", "UQ", "PK", "AK"};
    for (const char* prefixo : prefixos) {
        const size_t p = t.find(prefixo);
        if (p == std::string::npos)
            continue;
        // Extends over name characters until the first one outside the set. In "CONSTRAINT
        // PK_USU)" the scan stops at the parenthesis and leaves PK_USU.
        size_t fim = p + 1;
        while (fim < t.size() && CaracterDoNome(t[fim]))
            ++fim;
        std::string nome = t.substr(p, fim - p);
        // Brings the variants to the three-character prefix that DecodificaRestricao compares:
        // "UQUSU_COD" becomes "UQ_USU_COD" and "I_UQ_USU_COD" becomes "UQ_USU_COD".
        const std::string encontrado = prefixo;
        if (encontrado.size() == 2)
            nome.insert(2, "_");
        else if (encontrado == "I_UQ_")
            nome.erase(0, 2);
        pNome = nome;
        return true;
    }
    // A missing value may be reported by column instead of by constraint, so the name is rebuilt.
    // From the owner followed by ".KV_USU.CODUSU)", the text after the owner is cut at the
    // parenthesis, the dot becomes an underscore, and folding gives NN_USU_CODUSU. Without a
    // column part the result is false.
    if (t.find("NULL") != std::string::npos) {
        static const char* const donos[] = {"KORVEL.KV_", "KORVEL.TD_", "KORVEL.TL_",
                                            "KORVEL.TW_", "KORVEL.TP_", "KORVEL.TR_"};
        for (const char* dono : donos)
            if (t.find(dono) != std::string::npos) {
                std::string resto = t.substr(t.find("KORVEL.") + 7);
                resto = resto.substr(0, resto.find(')'));
                const size_t ponto = resto.find('.');
                if (ponto == std::string::npos)
                    return false;
                std::string dobrado;
                if (!DobraPrefixoTabela(resto.substr(0, ponto) + "_" + resto.substr(ponto + 1), dobrado))
                    return false;
                pNome = "NN_" + dobrado;
                return true;
            }
    }
    return false;
}

bool NomeRestricaoNaoNulo(const std::string& pTabela, const std::string& pColuna, std::string& pNome) {
    if (pTabela.empty() || pColuna.empty())
        return false;
    std::string dobrado;
    if (!DobraPrefixoTabela(UpperCase(pTabela) + "_" + UpperCase(pColuna), dobrado))
        return false;
    pNome = "NN_" + dobrado;
    return true;
}

int CodigoNativoErro(const EDbError& pErro) {
    // Binding the returned temporary to a const reference keeps it alive until the end of the
    // function.
    const std::string& m = MensagemPrimaria(pErro);
    if (m.rfind("ORA-", 0) != 0)
        return 0;
    size_t i = 4;
    int codigo = 0;
    // The bound on i allows at most six digits, so the number cannot overflow an int. "ORA-20001:
    // text" gives 20001, while "ORA-: text" or a number not followed by a colon gives 0.
    while (i < m.size() && m[i] >= '0' && m[i] <= '9' && i < 10)
        codigo = codigo * 10 + (m[i++] - '0');
    return i > 4 && i < m.size() && m[i] == ':' ? codigo : 0;
}

TfrmMsgDBError::TfrmMsgDBError(TDbConnection* pConexao, QWidget* pParent) : QDialog(pParent), conexao_(pConexao) {
    setObjectName("frmMsgDBError");
    setWindowTitle("Aviso");
    setModal(true);
    resize(460, 260);
    auto* coluna = new QVBoxLayout(this);
    Quadro = new QTextEdit(this);
    Quadro->setObjectName("Quadro");
    Quadro->setReadOnly(true);
    Quadro->setAcceptRichText(true);
    Quadro->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Quadro->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    coluna->addWidget(Quadro, 1);
    auto* barra = new QHBoxLayout();
    btDetalhe = new QPushButton(QString::fromUtf8("&Detalhes"), this);
    btDetalhe->setObjectName("btDetalhe");
    btDetalhe->setToolTip(QString::fromUtf8("Exibe Detalhes"));
    btDetalhe->setFlat(true);
    btOk = new QPushButton(QString::fromUtf8("O&K"), this);
    btOk->setObjectName("btOk");
    btOk->setToolTip(QString::fromUtf8("Confirma. Via teclado use F12"));
    btOk->setFlat(true);
    btOk->setDefault(true);
    barra->addWidget(btDetalhe);
    barra->addStretch();
    barra->addWidget(btOk);
    coluna->addLayout(barra);
    connect(btDetalhe, &QPushButton::clicked, this, [this] { btDetalheClick(); });
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, &QDialog::accept);

    // The SQL texts are set once here; LocalizaTabela and LocalizaColuna assign the connection and
    // parameters at each look-up, so the dialog can be created before a database is open.
    DicionarioTbl.SQL().Add("SELECT NOMTAB, PATH FROM KV_ARQ WHERE CODTAB = :CODTAB");
    DicionarioCol.SQL().Add("SELECT LAY.NOMCPO, LAY.NOMUSU");
    DicionarioCol.SQL().Add("  FROM KV_ARQ ARQ, KV_LAY LAY");
    DicionarioCol.SQL().Add(" WHERE LAY.CODTAB = ARQ.CODTAB");
    DicionarioCol.SQL().Add("   AND ARQ.PATH = :PATH");
    DicionarioCol.SQL().Add("   AND LAY.NOMCPO = :NOMCPO");

    // the application's handler of unhandled errors and the handlers of every dataset
    SetUnhandledErrorHandler([this](const std::exception& e) { TrataErroBanco(nullptr, e); });
    // Both lambdas hold this, so the dialog must outlive any use of the handlers. Their return
    // values tell the dataset what to do after the error has been shown.
    DefineTratadoresErroBanco(
        {[this](TDataSet& d, const std::exception& e) { return AbortaErroDataSet(d, e); },
         [this](TDataSet& d, const std::exception& e, TUpdateKind k) { return AbortaErroAtualizacao(d, e, k); }});
    instalado_ = true;
}

// Removes the handlers before the members they use are destroyed; otherwise a later error would
// call into a dead dialog.
TfrmMsgDBError::~TfrmMsgDBError() {
    if (instalado_) {
        SetUnhandledErrorHandler(nullptr);
        DefineTratadoresErroBanco({});
    }
}

// An explicit connection wins over the main window's. With neither, the exception thrown here is
// caught in ExibeErroMotor and the error is shown untranslated.
TDbConnection& TfrmMsgDBError::Conexao() {
    if (conexao_)
        return *conexao_;
    if (TfrmMenu* menu = frmMenu())
        return menu->DBGeral;
    throw Exception("Banco de dados da sessão não disponível.");
}

void TfrmMsgDBError::TrataErroBanco(QObject* /*Sender*/, const std::exception& E) {
    QApplication::beep();
    GravaLogErro(E.what(), "ERRO", "Aviso de Erro Geral");
    // The engine error is tested first because it carries the fields needed to translate a
    // constraint; the next branch has just the message text to work with.
    if (const auto* motor = dynamic_cast<const EDbError*>(&E)) {
        ExibeErroMotor(*motor);
    } else if (dynamic_cast<const EDatabaseError*>(&E)) {
        // The phrases are swapped one by one, so a message with some of them is translated in
        // part. "The allowed range is 1 to 10" ends as "O intervalo válido é de 1 até 10".
        std::string texto = E.what();
        texto = TrocaPrimeira(texto, "is not a valid value for field", "não é um valor válido para o campo");
        texto = TrocaPrimeira(texto, "The allowed range is", "O intervalo válido é de");
        texto = TrocaPrimeira(texto, " to ", " até ");
        texto = TrocaPrimeira(texto, "~", " ");
        ExibeMensagem(texto, "Erro!", TTipoMensagem::Erro);
    } else {
        ShowErrorBox(E);
    }
}

TDataAction TfrmMsgDBError::AbortaErroDataSet(TDataSet& /*DataSet*/, const std::exception& E) {
    // The user has seen the error by the time the abort is returned, so the caller of the dataset
    // operation has no need to show it again.
    HandleUnhandledError(E);
    return daAbort;
}

TUpdateAction TfrmMsgDBError::AbortaErroAtualizacao(TDataSet& /*DataSet*/, const std::exception& E,
                                                    TUpdateKind /*UpdateKind*/) {
    HandleUnhandledError(E);
    return uaAbort;
}

void TfrmMsgDBError::ExibeErroMotor(const EDbError& E) {
    traduzido_ = original_ = E.what();
    // Resets erro_ on every way out, exceptions included. The pointer refers to the caller's
    // exception object, which may be gone once this method returns.
    struct TErroAtual {
        const EDbError*& Atual;
        ~TErroAtual() { Atual = nullptr; }
    } atual{erro_};
    erro_ = &E;
    std::string texto = traduzido_;
    bool traduzido = false;
    try {
        traduzido = MontaMensagemRestricao(texto);
    } catch (const std::exception&) {
        // the dictionary cannot be read (the lost connection may be the error itself): shown untranslated
        traduzido = false;
    }
    if (!traduzido) {
        // Second attempt, for errors raised by the database's own procedures: their text is
        // already meant for people and just needs the codes around it removed.
        texto = original_;
        traduzido = MensagemAplicacao(E, texto);
    }
    if (!traduzido) {
        // Without a translation there would be nothing to toggle between, so a simple message box
        // replaces this dialog.
        ShowMessageBox({MensagemErro(E, ""), "Erro", miError, mbOK});
        return;
    }
    traduzido_ = texto;
    exec();
}

bool TfrmMsgDBError::MensagemAplicacao(const EDbError& E, std::string& pTexto) {
    // Any error without a leading ORA number has code 0 and leaves here, which covers the other
    // database too.
    if (CodigoNativoErro(E) <= 20000)
        return false;
    // "ORA-20001: Limite excedido" followed by a line with "ORA-06512: ..." is cut after the first
    // ": " and then before the next "ORA-", leaving "Limite excedido" and its line break.
    std::string t = MensagemPrimaria(E);
    if (const size_t p = t.find(": "); p != std::string::npos)
        t = t.substr(p + 2);
    if (const size_t p = t.find("ORA-"); p != std::string::npos)
        t = t.substr(0, p);
    pTexto = t;
    return true;
}

bool TfrmMsgDBError::MontaMensagemRestricao(std::string& pTexto) {
    std::string nome;
    bool achou = false;
    // PostgreSQL names no constraint for a missing value: its table and column fields do
    if (erro_ && erro_->SqlState() == "23502")
        achou = NomeRestricaoNaoNulo(erro_->TableName(), erro_->ColumnName(), nome);
    if (!achou)
        achou = ExtraiNomeRestricao(erro_ ? MensagemPrimaria(*erro_) : pTexto, nome);
    // Besides an unknown name, a kind above 5 is refused because it would index past the end of
    // kModelos.
    TmsgDBErro r;
    if (!achou || !DecodificaRestricao(nome, r) || r.Tipo > 5)
        return false;
    const auto aspas = [](const std::string& s) { return "\"" + s + "\""; };
    // The arguments stand in the order the templates use them: where it happened, the second name,
    // the second name with its preposition, and the table again. Each falls back to the physical
    // name or code when the dictionary has no name for users.
    const std::array<std::string, 4> argumentos = {
        r.UsuarioTabela.empty() ? "Na tabela " + r.NomeTabela : "Em " + aspas(r.UsuarioTabela),
        r.UsuarioSegundo.empty() ? r.NomeSegundo : aspas(r.UsuarioSegundo),
        r.UsuarioSegundo.empty() ? "na tabela " + r.NomeSegundo : "em " + aspas(r.UsuarioSegundo),
        r.UsuarioTabela.empty() ? r.NomeTabela : aspas(r.UsuarioTabela),
    };
    pTexto = Preenche(kModelos[r.Tipo], argumentos);
    // Kept in the member as well, so TextoTraduzido is right even when this method is called
    // without ExibeErroMotor.
    traduzido_ = pTexto;
    return true;
}

bool TfrmMsgDBError::DecodificaRestricao(const std::string& pNome, TmsgDBErro& pRegistro) {
    // Splits the name at fixed points: NN_USU_CODUSU gives prefix NN_, table USU and second part
    // CODUSU. PK_USU has no second underscore, so the table takes the whole rest and the second
    // part stays empty.
    const std::string nome = UpperCase(pNome);
    const std::string prefixo = nome.substr(0, 3);
    const std::string resto = nome.size() > 3 ? nome.substr(3) : std::string();
    const size_t traco = resto.find('_');
    const std::string tabela = resto.substr(0, traco);
    const std::string segundo = traco == std::string::npos ? std::string() : resto.substr(traco + 1);
    static const char* const tipos[] = {"PK_", "FK_", "CK_", "NN_", "AK_", "UQ_"};
    int tipo = -1;
    for (int i = 0; i < 6; ++i)
        if (prefixo == tipos[i])
            tipo = i;
    if (tipo < 0)
        return false;
    // Filled in a local record and copied out at the end, so a failed look-up leaves the caller's
    // record untouched.
    TmsgDBErro r;
    r.Tipo = static_cast<uint8_t>(tipo);
    if (!LocalizaTabela(tabela, r.NomeTabela, r.UsuarioTabela))
        return false;
    // For a foreign key the second part is a table code and must resolve; for the later kinds it
    // is a column, and one missing from the dictionary just leaves its names empty.
    if (tipo == 1) {
        if (!LocalizaTabela(segundo, r.NomeSegundo, r.UsuarioSegundo))
            return false;
    } else if (tipo >= 2) {
        LocalizaColuna(r.NomeTabela, segundo, r.NomeSegundo, r.UsuarioSegundo);
    }
    r.NomeTabela = Trim(r.NomeTabela);
    r.NomeSegundo = Trim(r.NomeSegundo);
    r.UsuarioTabela = Trim(r.UsuarioTabela);
    r.UsuarioSegundo = Trim(r.UsuarioSegundo);
    pRegistro = r;
    return true;
}

bool TfrmMsgDBError::LocalizaTabela(const std::string& pCodigo, std::string& pFisico, std::string& pUsuario) {
    std::string codigo = pCodigo;
    // Four characters mean a folded prefix letter. LFIL is looked up as FIL, DFIL keeps its D, and
    // any other first letter makes the whole translation fail.
    if (codigo.size() == 4) {
        const char letra = codigo[0];
        if (letra == 'W' || letra == 'L' || letra == 'P' || letra == 'R')
            codigo = codigo.substr(1);
        else if (letra != 'D')
            return false;
    }
    TDbConnection& conexao = Conexao();
    DicionarioTbl.Close();
    DicionarioTbl.SetConnection(&conexao);
    DicionarioTbl.ParamByName("CODTAB").SetAsString(codigo);
    DicionarioTbl.Open();
    const bool achou = !DicionarioTbl.IsEmpty();
    if (achou) {
        pFisico = Trim(DicionarioTbl.FieldByName("PATH").AsString());
        pUsuario = DicionarioTbl.FieldByName("NOMTAB").AsString();
    }
    DicionarioTbl.Close();
    if (achou)
        return true;
    // The code is not in the dictionary, yet the result is still true, with the code itself as the
    // physical name. When pUsuario ends up empty the sentence says "Na tabela" and that code.
    pFisico = pCodigo;
    if (vendalo::ColunaIdLinha() == "ROWID") {
        // Oracle: the table of the constraint that the foreign key of this code refers to
        TDbQuery dicionario(&conexao);
        dicionario.SQL().Add("SELECT DISTINCT COL.TABLE_NAME");
        dicionario.SQL().Add("  FROM SYS.DBA_CONSTRAINTS CON, SYS.DBA_CONS_COLUMNS COL");
        dicionario.SQL().Add(" WHERE CON.OWNER = :OWNER");
        dicionario.SQL().Add("   AND CON.CONSTRAINT_NAME = :CONSTRAINT_NAME");
        dicionario.SQL().Add("   AND COL.OWNER = CON.R_OWNER");
        dicionario.SQL().Add("   AND COL.CONSTRAINT_NAME = CON.R_CONSTRAINT_NAME");
        dicionario.ParamByName("OWNER").SetAsString("KORVEL");
        dicionario.ParamByName("CONSTRAINT_NAME").SetAsString("FK_" + pCodigo);
        dicionario.Open();
        pUsuario = dicionario.IsEmpty() ? std::string() : dicionario.FieldByName("TABLE_NAME").AsString();
    } else {
        pUsuario = pCodigo;
    }
    return true;
}

void TfrmMsgDBError::LocalizaColuna(const std::string& pTabela, const std::string& pCodigo, std::string& pColuna,
                                    std::string& pUsuario) {
    TDbConnection& conexao = Conexao();
    DicionarioCol.Close();
    DicionarioCol.SetConnection(&conexao);
    // The column is matched by the table's physical name, so LocalizaTabela must have filled it
    // first.
    DicionarioCol.ParamByName("PATH").SetAsString(pTabela);
    DicionarioCol.ParamByName("NOMCPO").SetAsString(pCodigo);
    DicionarioCol.Open();
    if (!DicionarioCol.IsEmpty()) {
        pColuna = pCodigo;
        pUsuario = DicionarioCol.FieldByName("NOMUSU").AsString();
    } else {
        pColuna.clear();
        pUsuario.clear();
    }
    DicionarioCol.Close();
}

void TfrmMsgDBError::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormActivate();
}

void TfrmMsgDBError::FormActivate() {
    // Every display starts on the translated text, even if the last one was closed on the
    // original: the flag is cleared and btDetalheClick then shows the translation and sets it.
    mostrandoTraducao_ = false;
    btDetalheClick();
}

// mostrandoTraducao_ says what is on the screen now, so each click shows the other text and the
// button's caption names the way back.
void TfrmMsgDBError::btDetalheClick() {
    if (!mostrandoTraducao_) {
        Mostra(traduzido_);
        btDetalhe->setText(QString::fromUtf8("Detalhe >>"));
        btDetalhe->setToolTip(QString::fromUtf8("Exibe mensagem mais técnica"));
    } else {
        Mostra(original_);
        btDetalhe->setText(QString::fromUtf8("<< Volta"));
        btDetalhe->setToolTip(QString::fromUtf8("Volta a exibir a mensagem original"));
    }
    mostrandoTraducao_ = !mostrandoTraducao_;
}

void TfrmMsgDBError::Mostra(const std::string& pTexto) {
    // The pairs are replaced before lone carriage returns; the other way round, each "\r\n" would
    // become two line breaks.
    Quadro->setPlainText(ToQString(SubstituiTexto(SubstituiTexto(pTexto, "\r\n", "\n", false), "\r", "\n", false)));
}
