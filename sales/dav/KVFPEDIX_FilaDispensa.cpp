/*
 * Sends the tints of a DAV to the dispensing queue of a web service by HTTP GET, and holds the
 * caller until the service answers OK or the user gives up. A round reads the address from the
 * database, validates it and tries the request up to five times while a dialog shows that it is
 * sending. A failed round turns the same dialog into an error message, and its retry result starts
 * another round. Network errors become text, so the loop judges them like an answer, by how the
 * text begins.
 */
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDbDataSet.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/ModalDialog.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dialogs/KVFWEBCOM.h"
#include "sales/foundation/FuncoesGerais.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>

namespace {

constexpr int kTentativas = 5;
constexpr const char* kQuebra = "\r\n";
constexpr const char* kObjetoLogin = "br.com.korvel.login";

// Program INI settings of the sending: time-outs of each request (seconds) and the wait between tries (ms).
constexpr const char* kSecao = "LojaneWeb";
constexpr int kTempoConexaoPadrao = 5;
constexpr int kTempoLimitePadrao = 15;
constexpr int kEsperaPadrao = 5000;

// The tint system's code as the DAV's manufacturings carry it; any other code has no brand.
TEnumTintometrico SistemaDoCodigo(unsigned char pCodigo) {
    switch (pCodigo) {
    case 1:
        return TEnumTintometrico::TEnumTintometrico_SelfColor;
    case 2:
        return TEnumTintometrico::TEnumTintometrico_ShotColor;
    default:
        return TEnumTintometrico::TEnumTintometrico_Nenhum;
    }
}

// The closing question mark lets the caller append the values directly as the query string.
const char* ObjetoFila(TEnumTintometrico pSistema) {
    return pSistema == TEnumTintometrico::TEnumTintometrico_SelfColor ? "br.com.korvel.aprocessafabricacoesselfcolor?"
                                                                      : "br.com.korvel.aprocessafabricacoesshotcolor?";
}

struct TConfigLojaneWeb {
    std::string Host, Base;
    int Porta = 0;
    // Porta starts at 0, so a configuration that was not read fails here just like one with blank
    // fields.
    bool Valida() const { return !Trim(Host).empty() && Porta > 0 && !Trim(Base).empty(); }
};

// Borrows the caller's dataset, closing it before and after use; with no row the defaults stay and
// Valida() is false.
TConfigLojaneWeb LeConfigLojaneWeb(TDbDataSet& q) {
    q.Close();
    q.SQL().SetText("SELECT GX_CFGLOJANEWEBHOST, GX_CFGLOJANEWEBPORT, GX_CFGLOJANEWEBBASEURL FROM GX_CFG");
    q.Open();
    TConfigLojaneWeb c;
    if (!q.IsEmpty()) {
        c.Host = q.FieldByName("GX_CFGLOJANEWEBHOST").AsString();
        c.Porta = q.FieldByName("GX_CFGLOJANEWEBPORT").AsInteger();
        c.Base = q.FieldByName("GX_CFGLOJANEWEBBASEURL").AsString();
    }
    q.Close();
    return c;
}

// The body of the answer; a failed request answers with its error text.
std::string Requisita(const THttpClient& pHttp, const std::string& pUrl) {
    // Only ENetError becomes an answer and so leads to another try; other exceptions leave the
    // sending loop.
    try {
        return pHttp.Get(pUrl).Body;
    } catch (const ENetError& e) {
        return e.what();
    }
}

void EstadoEnvio(TfrmConsultaLojaneWeb& d) {
    d.pnMensagemErro->setVisible(false);
    d.lbMensagemErro->setVisible(false);
    d.pnMensagemEnvio->setVisible(true);
    // The buttons are locked because the loop calls processEvents while sending, which would
    // otherwise deliver clicks on them.
    d.btCancelar->setEnabled(false);
    d.btAtualizar->setEnabled(false);
}

void EstadoErro(TfrmConsultaLojaneWeb& d, const std::string& pMensagem) {
    d.pnMensagemEnvio->setVisible(false);
    d.lbMensagemErro->setText(QString::fromStdString(pMensagem));
    d.pnMensagemErro->setVisible(true);
    d.lbMensagemErro->setVisible(true);
    d.btCancelar->setEnabled(true);
    d.btAtualizar->setEnabled(true);
}

} // namespace

void TfrmPedix::AguardaNovaTentativa(int pMilissegundos) {
    // A local event loop keeps the windows painting during the wait. User input is held back until
    // events are next processed without this flag.
    QEventLoop espera;
    QTimer::singleShot(pMilissegundos, &espera, &QEventLoop::quit);
    espera.exec(QEventLoop::ExcludeUserInputEvents);
}

void TfrmPedix::EnviaFilaDispensa(const std::string& CodFil, const std::string& NumPed, unsigned char Sistema,
                                  const std::string& Origem) {
    if (Origem != "O")
        return;
    const TEnumTintometrico sistema = SistemaDoCodigo(Sistema);
    const std::string marca = TEnum::Tintometrico(sistema);
    const TIniFile ini(ObtemArquivoIni());
    const int espera = ini.ReadInteger(kSecao, "EsperaTentativa", kEsperaPadrao);

    // Freed in reverse order: the client first, then the dialog.
    std::unique_ptr<TfrmConsultaLojaneWeb> dialogo;
    auto http = std::make_unique<THttpClient>();
    // The INI holds seconds and the client takes milliseconds: the default 5 becomes 5000.
    http->Options.ConnectTimeoutMs = 1000L * ini.ReadInteger(kSecao, "TempoConexao", kTempoConexaoPadrao);
    http->Options.TimeoutMs = 1000L * ini.ReadInteger(kSecao, "TempoLimite", kTempoLimitePadrao);
    for (;;) {
        // Read again in each round, so a retry picks up a configuration corrected in the meantime.
        const TConfigLojaneWeb cfg = LeConfigLojaneWeb(dmPedix().qr_UsoGeral);
        if (!dialogo)
            dialogo = std::make_unique<TfrmConsultaLojaneWeb>(this);
        std::string mensagem;
        if (!cfg.Valida()) {
            mensagem = "Não foi possivel realizar o processo de Fabricação para " + marca + "." + kQuebra +
                       "Configuração inválida ou não encontrada.";
            dialogo->DefineEndereco("");
        } else {
            const std::string raiz = "http://" + cfg.Host + ":" + std::to_string(cfg.Porta) + cfg.Base;
            dialogo->DefineEndereco(raiz + kObjetoLogin);
            // The peer reads three bare values, unnamed and unescaped.
            const std::string url = raiz + ObjetoFila(sistema) + CodFil + "," + Origem + "," + NumPed;
            std::string resposta;
            for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
                QCoreApplication::processEvents();
                EstadoEnvio(*dialogo);
                dialogo->show();
                dialogo->raise();
                dialogo->activateWindow();
                QCoreApplication::processEvents();
                resposta = Requisita(*http, url);
                if (StartsStr("OK", resposta))
                    break;
                // No wait follows the last try, so a failed round has four waits, 20 seconds with
                // the default of 5000 ms.
                if (tentativa < kTentativas)
                    AguardaNovaTentativa(espera);
            }
            if (StartsStr("OK", resposta))
                return;
            if (StartsStr("ERRO", resposta))
                mensagem = "Erro ao enviar as tintas para a fila de dispensa do " + marca + "." + kQuebra + resposta;
            else
                mensagem = "Não foi possivel enviar as tintas para a fila de dispensa do " + marca + "." + kQuebra +
                           "Verifique se o Korvel Lojane Web está online e grave o orçamento novamente.";
        }
        // The dialog is still open from show(); it is hidden before being run again as a modal
        // one.
        dialogo->hide();
        EstadoErro(*dialogo, mensagem);
        if (ShowModalDialog(*dialogo) != TfrmConsultaLojaneWeb::mrRetry)
            return;
    }
}
