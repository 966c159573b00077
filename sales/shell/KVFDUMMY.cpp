/*
 * Cuts the picture strips from the program's resources into the shared 16- and 24-pixel lists, and
 * holds the frame pictures and two report queries. The constructor fills the lists and then
 * registers its object in a static pointer, which DUMMY() hands out until the destructor clears
 * it. Both queries are bound to the database of dmGeral(), so that has to be available before a
 * TDUMMY is created.
 */
#include "sales/shell/KVFDUMMY.h"

#include "sales/foundation/KVDDB.h"
#include "sales/shell/IconesPrograma.h"
#include "sales/ui/ImagensCompartilhadas.h"

namespace {

TDUMMY*& Atual() {
    static TDUMMY* atual = nullptr;
    return atual;
}

// A strip of square pictures side by side, cut into the list.
void CarregaFaixa(TImageList& pLista, const QString& pArquivo) {
    // The height gives the side of a picture: a 160x16 strip yields ten, and a leftover narrower
    // than the side is dropped. A file that fails to load has height 0 and leaves the list
    // untouched.
    const QPixmap faixa(pArquivo);
    const int lado = faixa.height();
    if (lado <= 0)
        return;
    pLista.Clear();
    for (int x = 0; x + lado <= faixa.width(); x += lado)
        pLista.Add(faixa.copy(x, 0, lado, lado));
}

TDUMMY::TImagensLayout Layout(const QString& pLook) {
    const QString base = ":/vendalo/imagens/";
    return {QPixmap(base + "esquerda_" + pLook + ".png"), QPixmap(base + "direita_" + pLook + ".png"),
            QPixmap(base + "lateral_" + pLook + ".png"), QPixmap(base + "menu_com_" + pLook + ".png"),
            QPixmap(base + "menu_sem_" + pLook + ".png")};
}

} // namespace

void CarregaImagensPrograma() {
    if (ImagensFormularios16().Count() == 0 || ImagensFormularios24().Count() == 0) {
        CarregaFaixa(ImagensFormularios16(), ":/vendalo/imagens/botoes16.png");
        CarregaFaixa(ImagensFormularios24(), ":/vendalo/imagens/botoes24.png");
        // the pictures the menu tree and the DAV screen show are drawn over the strips' numbered ones
        DesenhaIconesPrograma(ImagensFormularios16(), ImagensFormularios24());
    }
    ListaImagensBotoes() = &ImagensFormularios16();
}

QPixmap LogoPrograma() {
    return QPixmap(":/vendalo/imagens/logo.png");
}

TDUMMY::TDUMMY() : IDFCFG(&dmGeral().Db), qrFiltros(&dmGeral().Db), Claro(Layout("claro")), Escuro(Layout("escuro")) {
    IDFCFG.Name = "IDFCFG";
    // DUAL supplies one row, so the five parameters come back as columns of a single record.
    IDFCFG.SQL().Add("SELECT '2.5c/ORA-2.8' AS VERSAO,");
    IDFCFG.SQL().Add("       CAST(:VEREXE AS VARCHAR(200)) AS VEREXE,");
    IDFCFG.SQL().Add("       CAST(:VERBAS AS VARCHAR(200)) AS VERBAS,");
    IDFCFG.SQL().Add("       CAST(:NOMEMP AS VARCHAR(200)) AS NOMEMP,");
    IDFCFG.SQL().Add("       CAST(:APEUSU AS VARCHAR(200)) AS APEUSU,");
    IDFCFG.SQL().Add("       CAST(:CODFIL AS VARCHAR(200)) AS CODFIL");
    IDFCFG.SQL().Add("FROM DUAL");
    qrFiltros.Name = "qrFiltros";
    CarregaImagensPrograma();
    Atual() = this;
}

TDUMMY::~TDUMMY() {
    IDFCFG.Close();
    // A later instance may have taken over the pointer, and its registration must survive this
    // destructor.
    if (Atual() == this)
        Atual() = nullptr;
}

TDUMMY* DUMMY() {
    return Atual();
}
