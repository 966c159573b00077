/*
 * Carries the program from start to exit code. Session and INI values are set first, then the lock
 * decides whether this copy goes on. The copy that holds it builds its windows behind a waiting
 * form, writes its process id to the registry INI, starts listening and runs the message loop. A
 * later copy reads that id to choose between waking the first one and showing an error.
 */
#include "sales/shell/Inicializacao.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "sales/foundation/ImpressoraPadrao.h"
#include "sales/shell/FormulariosLogin.h"
#include "sales/shell/InstanciaUnica.h"
#include "sales/shell/KVFESPER.h"
#include "sales/shell/KVFMSGER.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/ParametrosPrograma.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/Versao.h"
#include "shared/system/KVUIdentidadePrograma.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <memory>

#include <unistd.h>

namespace {

const char* kSecao = "Pedix";

// Qt's own dialogs and buttons in Portuguese.
void CarregaTraducoes(QApplication& pAplicacao) {
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* nome : {"qtbase_pt_BR", "qt_pt_BR"}) {
        // The application is the parent, so an installed translator lives as long as it does; one
        // whose file does not load is deleted at once.
        auto* t = new QTranslator(&pAplicacao);
        if (t->load(QString::fromLatin1(nome), pasta))
            pAplicacao.installTranslator(t);
        else
            delete t;
    }
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void RestauraJanela() {
    TfrmMenu* menu = frmMenu();
    if (!menu)
        return;
    if (menu->isMinimized())
        menu->showNormal();
    menu->raise();
    menu->activateWindow();
}

} // namespace

std::string ArquivoRegistroIni() {
    return ConfigDirectory() + "KORVEL2000.INI";
}

bool VerificaInstanciaUnica(TInstanciaUnica& pInstancia) {
    if (pInstancia.Adquire())
        return true;
    // Another copy has the lock. A nonzero Handle means a process id was written, so the running
    // copy is asked to come forward; 0 or an absent key leads to the error box.
    const TIniFile registro(ArquivoRegistroIni());
    if (registro.ReadInteger(kSecao, "Handle", 0) != 0) {
        pInstancia.PedeAtivacao();
        return false;
    }
    const std::string titulo = IdentidadeVendalo().Titulo;
    ShowMessageBox({"Não foi possível carregar o " + titulo + ".\r\nFeche um ou mais aplicativos e tente novamente.",
                    titulo, miError, mbOK});
    return false;
}

int ExecutaVendalo(QApplication& pAplicacao) {
    // at load: session start values and the GERAL values of the program INI
    DefineIdentidadePrograma(IdentidadeVendalo());
    ReiniciaSessao();
    TfrmMenu::LeIniGeral();
    pAplicacao.setApplicationName(QString::fromStdString(IdentidadeVendalo().Titulo));
    CarregaTraducoes(pAplicacao);

    TInstanciaUnica instancia(IdentificadorSistema());
    if (!VerificaInstanciaUnica(instancia))
        return 0;

    auto espera = std::make_unique<TfrmEspera>();
    espera->show();
    // No message loop runs yet, so the form is painted here at once instead of waiting for a paint
    // event.
    espera->repaint();
    const bool impressora = ExisteImpressoraPadrao();

    RegistraJanela<TfrmMsgDBError>("TfrmMsgDBError");
    auto menu = std::make_unique<TfrmMenu>();
    LigaComandosLogin(*menu);
    CriaFormulariosInicio(impressora, [&menu](const std::string& pClasse) { menu->CriaFormulario(pClasse); });
    LigaErrosBanco();

    TIniFile registro(ArquivoRegistroIni());
    registro.WriteInteger(kSecao, "Handle", static_cast<int>(getpid()));
    instancia.Escuta(RestauraJanela);
    espera.reset();

    menu->show();
    // without a window manager no activation may ever come: the login then starts once the loop runs
    QTimer::singleShot(0, menu.get(), [m = menu.get()] { RunGuarded([m] { m->PrimeiraAtivacaoSemGerenciador(); }); });
    const int codigo = pAplicacao.exec();
    menu.reset();
    LiberaFormularios();
    TfrmMenu::GravaIniLogo();
    // A nonzero requested code wins over the loop's own: request 3 with loop code 0 returns 3.
    return CodigoEncerramentoPedido() != 0 ? CodigoEncerramentoPedido() : codigo;
}
