/*
 * Shows a modal dialog that looks up a CPF or CNPJ through the branch's middleware and displays
 * the answer. Executa drives it: it reads the branch's address and CNPJ, picks the page for the
 * kind of person, loads a captcha picture and opens the dialog. From there the user's clicks run
 * CarregaCaptcha again or Consulta, which sends the entries and passes the parsed answer to
 * MostraRetorno. FTipoPessoa decides page, service and field prefix throughout, so it must be set
 * before anything that asks CPF(). FIdSessao ties a consult to the captcha it answers, and OK
 * becomes available after a successful consult.
 */
#include "sales/customers/KVFConsultaDocumento.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/json/KVUAPIResult.h"
#include "shared/json/KVUClientWS.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// First column is the answer member, second the label on screen. Pagina builds object names from
// the first column and MostraRetorno looks fields up by the same text, so a member renamed in one
// place alone silently stops being shown.
constexpr const char* kCamposCPF[][2] = {
    {"Nome", "Nome"}, {"DataInscricao", "Data Inscrição"}, {"Emissao", "Emissão"}, {"Situacao", "Situação"}};
constexpr const char* kCamposCNPJ[][2] = {{"RazaoSocial", "Razão Social"},
                                          {"NomeFantasia", "Nome Fantasia"},
                                          {"DataAbertura", "Data Abertura"},
                                          {"eMail", "E-mail"},
                                          {"Logradouro", "Logradouro"},
                                          {"Numero", "Número"},
                                          {"Comple", "Complemento"},
                                          {"Bairro", "Bairro"},
                                          {"CEP", "CEP"},
                                          {"Cidade", "Cidade"},
                                          {"SiglaUF", "UF"},
                                          {"DDD", "DDD"},
                                          {"Telefone", "Telefone"},
                                          {"NaturezaJuridica", "Natureza Jurídica"},
                                          {"CNAE1", "CNAE Principal"},
                                          {"CNAE2", "CNAE Secundário"},
                                          {"Situacao", "Situação"}};

// A zero date means no date and gives empty text, so the field stays blank instead of showing the
// calendar's starting day.
std::string Data(TDateTime d) {
    return d.Val > 0 ? FormatDateTime("DD/MM/YYYY", d) : std::string();
}

// Builds one answer page with a read-only line per table entry. The prefix goes into each object
// name, so "CPF_" and "Nome" give "CPF_Nome", the name Campo later searches for. Every widget has
// a Qt parent, which deletes it.
QWidget* Pagina(QWidget* pPai, const char* const (*pCampos)[2], size_t n, const std::string& pPrefixo) {
    auto* p = new QWidget(pPai);
    auto* f = new QFormLayout(p);
    for (size_t i = 0; i < n; ++i) {
        auto* e = new QLineEdit(p);
        e->setObjectName(QString::fromStdString(pPrefixo + pCampos[i][0]));
        e->setReadOnly(true);
        f->addRow(QString::fromUtf8(pCampos[i][1]), e);
    }
    return p;
}

} // namespace

TfrmConsultaDocumento::TfrmConsultaDocumento(TDbConnection* pConexao, QWidget* pParent)
    : QDialog(pParent), FConexao(pConexao ? pConexao : &dmGeral().Db) {
    setObjectName("frmConsultaDocumento");
    setWindowTitle("Consulta Documento");
    nb_Consulta = new QStackedWidget(this);
    auto* pCPF = new QWidget(nb_Consulta);
    auto* fCPF = new QFormLayout(pCPF);
    ed_CPF = new QLineEdit(pCPF);
    ed_CPF->setObjectName("ed_CPF");
    ed_DataNascimento = new QLineEdit(pCPF);
    ed_DataNascimento->setObjectName("ed_DataNascimento");
    // With this mask text() still returns the slashes when nothing was typed, so an empty test
    // would not work here. Consulta tries to parse the date instead.
    ed_DataNascimento->setInputMask("99/99/9999;_");
    fCPF->addRow("CPF", ed_CPF);
    fCPF->addRow("Data Nascimento", ed_DataNascimento);
    auto* pCNPJ = new QWidget(nb_Consulta);
    auto* fCNPJ = new QFormLayout(pCNPJ);
    ed_CNPJ = new QLineEdit(pCNPJ);
    ed_CNPJ->setObjectName("ed_CNPJ");
    fCNPJ->addRow("CNPJ", ed_CNPJ);
    // The order matters: Executa selects index 0 for CPF and 1 for CNPJ, here and in
    // nb_RetornoConsulta.
    nb_Consulta->addWidget(pCPF);
    nb_Consulta->addWidget(pCNPJ);

    imgCaptcha = new QLabel(this);
    imgCaptcha->setObjectName("imgCaptcha");
    imgCaptcha->setAlignment(Qt::AlignCenter);
    imgCaptcha->setMinimumSize(240, 70);
    lbAtualizaCaptcha = new QPushButton("Atualiza Captcha", this);
    lbAtualizaCaptcha->setObjectName("lbAtualizaCaptcha");
    lbAtualizaCaptcha->setFlat(true);
    ed_TextoCaptcha = new QLineEdit(this);
    ed_TextoCaptcha->setObjectName("ed_TextoCaptcha");
    btConsulta = new QPushButton("Con&sulta", this);
    btConsulta->setObjectName("btConsulta");

    nb_RetornoConsulta = new QStackedWidget(this);
    nb_RetornoConsulta->addWidget(Pagina(nb_RetornoConsulta, kCamposCPF, std::size(kCamposCPF), "CPF_"));
    nb_RetornoConsulta->addWidget(Pagina(nb_RetornoConsulta, kCamposCNPJ, std::size(kCamposCNPJ), "CNPJ_"));

    btOK = new QPushButton("&OK", this);
    btOK->setObjectName("btOK");
    btCancelar = new QPushButton("&Cancelar", this);
    btCancelar->setObjectName("btCancelar");
    auto* captcha = new QHBoxLayout();
    captcha->addWidget(ed_TextoCaptcha);
    captcha->addWidget(btConsulta);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    botoes->addWidget(btOK);
    botoes->addWidget(btCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(nb_Consulta);
    principal->addWidget(imgCaptcha);
    principal->addWidget(lbAtualizaCaptcha, 0, Qt::AlignRight);
    principal->addLayout(captcha);
    principal->addWidget(nb_RetornoConsulta);
    principal->addLayout(botoes);
    // CarregaCaptcha throws when the service reports an error, so the click runs it under
    // RunGuarded. Consulta catches its own failures and is connected directly.
    connect(lbAtualizaCaptcha, &QPushButton::clicked, this, [this] { RunGuarded([this] { CarregaCaptcha(); }); });
    connect(btConsulta, &QPushButton::clicked, this, [this] { Consulta(); });
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // There is no answer to accept yet; Consulta enables the button once one is shown.
    btOK->setEnabled(false);
}

TfrmConsultaDocumento::~TfrmConsultaDocumento() = default;

// Finds an answer field of the current kind and remembers it. The prefix keeps apart members both
// pages have, such as CPF_Situacao and CNPJ_Situacao. QPointer turns null if the widget is
// destroyed, so the search is then repeated; a name without a field returns null, which callers
// must check.
QLineEdit* TfrmConsultaDocumento::Campo(const std::string& pMembro) const {
    const std::string nome = (CPF() ? "CPF_" : "CNPJ_") + pMembro;
    QPointer<QLineEdit>& campo = FCampos[nome];
    if (!campo)
        campo = findChild<QLineEdit*>(QString::fromStdString(nome));
    return campo;
}

// Built from FIP and FPorta, so it is meaningful after LeConfiguracaoFilial has run. It ends in a
// slash because the service paths start without one.
std::string TfrmConsultaDocumento::Endereco() const {
    return "http://" + FIP + ":" + std::to_string(FPorta) + "/middleware/rest/";
}

// Fills FIP, FPorta and FCNPJFilial, which every later request needs. A missing branch row or a
// blank address or port raises, which ends Executa before the dialog opens.
void TfrmConsultaDocumento::LeConfiguracaoFilial(const std::string& pFilial) {
    TDbQuery q(FConexao);
    q.SQL().Add("SELECT IP_MIDDLE, PORTA_MIDDLE, CGCFIL FROM TD_FIL WHERE CODFIL = :CODFIL");
    q.ParamByName("CODFIL").SetAsString(pFilial);
    q.Open();
    if (q.IsEmpty())
        throw Exception("Não foi possível carregar configuração da Filial!");
    FIP = Trim(q.FieldByName("IP_MIDDLE").AsString());
    const std::string porta = Trim(q.FieldByName("PORTA_MIDDLE").AsString());
    if (FIP.empty() || porta.empty())
        throw Exception("Não foram encontradas as configurações de IP e Porta do Middleware da Filial. Informe em "
                        "KVConfig >> Outros >> Filiais >> Middleware");
    FPorta = StrToIntDef(porta, 0);
    FCNPJFilial = q.FieldByName("CGCFIL").AsString();
}

bool TfrmConsultaDocumento::Executa(const std::string& pFilial, const std::string& pTipoPessoa,
                                    const std::string& pDocumento, TDateTime pDataNascimento, int64_t pIdSessao) {
    // 1.
    LeConfiguracaoFilial(pFilial);
    // 2.
    FFilial = pFilial;
    FIdSessao = pIdSessao;
    // Reduces the kind to two values: "0" stays a CPF, while anything else, such as "" or "2",
    // becomes "1" and is treated as a CNPJ. It must come before the first CPF() below.
    FTipoPessoa = pTipoPessoa == "0" ? "0" : "1";
    // only the shown pages count for the dialog's size
    for (QStackedWidget* paginas : {nb_Consulta, nb_RetornoConsulta}) {
        paginas->setCurrentIndex(CPF() ? 0 : 1);
        // A stacked widget takes its size from its largest page. Without the Ignored policy the
        // 4-line CPF answer would reserve the height of the 17-line CNPJ one.
        for (int i = 0; i < paginas->count(); ++i)
            paginas->widget(i)->setSizePolicy(
                i == paginas->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                i == paginas->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    if (CPF()) {
        ed_CPF->setText(QString::fromStdString(pDocumento));
        // Without a birth date the field is left as it stands, and Consulta insists on a valid one
        // before sending a CPF.
        if (pDataNascimento.Val > 0)
            ed_DataNascimento->setText(QString::fromStdString(Data(pDataNascimento)));
        resize(width(), 420);
    } else {
        ed_CNPJ->setText(QString::fromStdString(pDocumento));
        resize(width(), 610);
    }
    // 3.
    CarregaCaptcha();
    // Reached once the first captcha has loaded; an error from the service raises out of Executa
    // with no dialog shown.
    return ShowModalDialog(*this) == QDialog::Accepted;
}

// Asks for a picture for the current kind and replaces the one on screen. An error reported by the
// service raises before the picture or the typed text changes.
void TfrmConsultaDocumento::CarregaCaptcha() {
    TJSONValue dados = TJSONValue::object();
    dados["CNPJFilial"] = FCNPJFilial;
    dados["ArquivoCompactado"] = false;
    dados["FormatoBitmap"] = true;
    // a new session each time, kept for the consult that reads this captcha
    auto r = TClientWS::ExecutaServico(
        Endereco(), CPF() ? "TLojaneLocalAPI/ConsultaCPFCaptcha" : "TLojaneLocalAPI/ConsultaCNPJCaptcha", FIdSessao,
        &dados, true);
    if (r->Controle().Err)
        throw Exception(r->Controle().Msg);
    // The decoded string holds binary data that may contain zero bytes, so its length is passed on
    // explicitly.
    const std::string bytes = DecodeBase64(r->Conteudo().Str);
    QImage imagem;
    imagem.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    // Fits the picture inside 240 x 70 without distortion. One of 120 x 50 could grow 2 times in
    // width but 1.4 in height, so it becomes 168 x 70.
    imgCaptcha->setPixmap(QPixmap::fromImage(imagem).scaled(imgCaptcha->minimumSize(), Qt::KeepAspectRatio));
    // Text typed for the previous picture does not answer the new one.
    ed_TextoCaptcha->clear();
    btConsulta->setEnabled(true);
}

// Checks the entries, sends them, parses the reply and shows it. OK is disabled first, so after a
// failed retry the dialog cannot be accepted on the strength of an earlier answer.
bool TfrmConsultaDocumento::Consulta() {
    // 1.
    btOK->setEnabled(false);
    // Collects one line per missing entry, so the user sees them all in a single message.
    std::string faltam;
    if (Trim(ed_TextoCaptcha->text().toStdString()).empty())
        faltam += "Captcha deve ser informado!\n";
    const std::string nascimento = ed_DataNascimento->text().toStdString();
    TDateTime data;
    // Parsed for both kinds, but the result counts for a CPF alone.
    const bool temData = TryStrToDate(nascimento, data);
    if (CPF()) {
        if (Trim(ed_CPF->text().toStdString()).empty())
            faltam += "CPF deve ser informado!\n";
        if (!temData)
            faltam += "Data Nascimento deve ser informado!\n";
    } else if (Trim(ed_CNPJ->text().toStdString()).empty())
        faltam += "CNPJ deve ser informado!\n";
    if (!faltam.empty()) {
        ExibeMensagem(faltam, "Aviso", TTipoMensagem::Erro);
        return false;
    }
    // Errors raised from here on become a message and a false return, with OK still disabled.
    try {
        // 2.
        TJSONValue dados = TJSONValue::object();
        dados["CNPJFilial"] = FCNPJFilial;
        if (CPF()) {
            dados["CPF"] = ed_CPF->text().toStdString();
            // The service gets a time as well; a date typed as 05/03/1990 is sent as "05/03/1990
            // 00:00:00".
            dados["DataNascimento"] = FormatDateTime("DD/MM/YYYY HH:NN:SS", data);
        } else
            dados["CNPJ"] = ed_CNPJ->text().toStdString();
        dados["Captcha"] = ed_TextoCaptcha->text().toStdString();
        // The raw reply is kept because it is read twice: TrataRetorno checks it for a reported
        // error, then it is parsed again to reach the answer. FIdSessao must still be the session
        // of the captcha on screen.
        const std::string retorno = TClientWS::_ExecutaServico(
            Endereco(), CPF() ? "TLojaneLocalAPI/ConsultaCPF" : "TLojaneLocalAPI/ConsultaCNPJ", FIdSessao, &dados,
            false);
        const auto resultado = TClientWS::TrataRetorno(retorno, true);
        if (resultado->Controle().Err)
            throw Exception(resultado->Controle().Msg);
        const TJSONValue json = TJSONUtil::Analisa(retorno);
        // The answer lies under result, conteudo, livre. Anything other than an object there
        // raises and ends in the message below.
        const TJSONValue* livre =
            TJSONUtil::GetObj(TJSONUtil::GetObj(TJSONUtil::GetObj(&json, "result"), "conteudo"), "livre");
        if (!livre || !livre->is_object())
            throw Exception("Erro na leitura do Retorno!");
        // Replaces just the result of the current kind; the other pointer keeps what it had, so
        // callers should read the one that matches the kind they asked for.
        if (CPF())
            ConsultaCPF = TConsultaCPFHelper::fromJSON(livre);
        else
            ConsultaCNPJ = TConsultaCNPJHelper::fromJSON(livre);
        // 3.
        MostraRetorno();
        // Comes after MostraRetorno, so an error while filling the fields leaves OK disabled.
        btOK->setEnabled(true);
        return true;
    } catch (const std::exception& e) {
        // 4.
        ExibeMensagem(std::string("Não foi possível realizar a consulta do documento!\nErro: ") + e.what(), "Erro",
                      TTipoMensagem::Erro);
        return false;
    }
}

void TfrmConsultaDocumento::MostraRetorno() {
    // Skips a member that has no field on the page, and leaves a field alone when its text is
    // already right.
    const auto mostra = [this](const char* membro, const std::string& texto) {
        if (QLineEdit* e = Campo(membro); e && e->text() != QString::fromStdString(texto))
            e->setText(QString::fromStdString(texto));
    };
    if (CPF()) {
        // Stands in when there is no result, so the fields get an empty record's values. It must
        // outlive c, which may refer to it.
        const TConsultaCPF vazio;
        const TConsultaCPF& c = ConsultaCPF ? *ConsultaCPF : vazio;
        mostra("Nome", c.Nome);
        mostra("DataInscricao", Data(c.DataInscricao));
        mostra("Emissao", Data(c.Emissao));
        mostra("Situacao", c.Situacao);
        return;
    }
    const TConsultaCNPJ vazio;
    const TConsultaCNPJ& c = ConsultaCNPJ ? *ConsultaCNPJ : vazio;
    // The names must match those in kCamposCNPJ. Dates and the numeric CEP are turned into text
    // here, because mostra takes strings.
    for (const auto& [membro, texto] :
         std::initializer_list<std::pair<const char*, std::string>>{{"RazaoSocial", c.RazaoSocial},
                                                                    {"NomeFantasia", c.NomeFantasia},
                                                                    {"DataAbertura", Data(c.DataAbertura)},
                                                                    {"eMail", c.eMail},
                                                                    {"Logradouro", c.Logradouro},
                                                                    {"Numero", c.Numero},
                                                                    {"Comple", c.Comple},
                                                                    {"Bairro", c.Bairro},
                                                                    {"CEP", std::to_string(c.CEP)},
                                                                    {"Cidade", c.Cidade},
                                                                    {"SiglaUF", c.SiglaUF},
                                                                    {"DDD", c.DDD},
                                                                    {"Telefone", c.Telefone},
                                                                    {"NaturezaJuridica", c.NaturezaJuridica},
                                                                    {"CNAE1", c.CNAE1},
                                                                    {"CNAE2", c.CNAE2},
                                                                    {"Situacao", c.Situacao}})
        mostra(membro, texto);
}

// Enter moves to the next field and does not reach QDialog, which would otherwise press the
// default button. F12 works as OK but respects its disabled state, so it cannot bypass a
// successful consult.
void TfrmConsultaDocumento::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
