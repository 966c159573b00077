// The partner's loyalty programme: the active programmes with their pictures from the public file folder, the
// chosen one stored by its code.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TreeComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVUMensagem.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <exception>

namespace {

// Both the width and the height of the square cut out by RecorteImagem.
constexpr int kLadoImagem = 16;

// The picture of a programme without its own: a resource of the program.
QPixmap ImagemDesativada() {
    return QPixmap(":/vendalo/imagens/BTDESATIVA.png");
}

// The top-left 16 by 16 pixels of the picture file, never scaled; null when the file is not a picture.
QPixmap RecorteImagem(const QString& pArquivo) {
    QImage imagem(pArquivo);
    if (imagem.isNull())
        return {};
    // QImage::copy fills the area outside the source with zero pixels, so a smaller picture still
    // gives a full-size pixmap: a 10 by 10 file keeps its pixels at the top left of the 16 by 16
    // result.
    return QPixmap::fromImage(imagem.copy(0, 0, kLadoImagem, kLadoImagem));
}

// Runs an action under RunGuarded when the watched control loses the focus. The control is the
// QObject parent, so the filter needs no other owner and is destroyed with it.
class TSaidaFidelizacao : public QObject {
public:
    TSaidaFidelizacao(QWidget* pControle, std::function<void()> pAcao) : QObject(pControle), acao_(std::move(pAcao)) {
        pControle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvento) override {
        // the control's own drop-down taking the focus is no exit
        if (pEvento->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(pEvento)->reason() != Qt::PopupFocusReason)
            RunGuarded(acao_);
        // False lets the event go on to the control, which still has to handle its own loss of
        // focus.
        return false;
    }

private:
    std::function<void()> acao_;
};

// Changes only the text colour, on a copy of the memo's own palette, and shows the memo, which
// MontaFidelizacao leaves hidden.
void PintaMemo(QPlainTextEdit& pMemo, const std::string& pTexto, const QColor& pCor) {
    pMemo.setPlainText(QString::fromStdString(pTexto));
    QPalette paleta = pMemo.palette();
    paleta.setColor(QPalette::Text, pCor);
    pMemo.setPalette(paleta);
    pMemo.setVisible(true);
}

} // namespace

// Builds the page once per form, then wires three paths: a choice in the combo, leaving the combo,
// and a move of the customer dataset. The first two write to the customer, the last one only shows
// it.
void TfrmParceiro::MontaFidelizacao() {
    QWidget* pagina = pg_fin->findChild<QWidget*>("tsFidelizacao");
    if (!pagina) {
        pagina = new QWidget();
        pagina->setObjectName("tsFidelizacao");
        // Stays -1 when there is no tsReferencias page, and insertTab then appends the new page at
        // the end.
        int antes = -1;
        for (int i = 0; i < pg_fin->count(); ++i)
            if (pg_fin->widget(i)->objectName() == QLatin1String("tsReferencias"))
                antes = i;
        pg_fin->insertTab(antes, pagina, QString::fromUtf8("Fidelização"));
    }
    (new QLabel("Programa:", pagina))->setGeometry(8, 12, 80, 24);
    fcTreeCombo = new TTreeComboBox(pagina);
    fcTreeCombo->setObjectName("fcTreeCombo");
    fcTreeCombo->setToolTip("Imagens -> CFG.PATH_ARQUIVOS + DFID.IMGFID");
    fcTreeCombo->setGeometry(90, 12, 300, 24);
    (new QLabel("% Fidelização:", pagina))->setGeometry(400, 12, 90, 24);
    edPERFID = new QLineEdit(pagina);
    edPERFID->setObjectName("edPERFID");
    edPERFID->setReadOnly(true);
    edPERFID->setGeometry(490, 12, 80, 24);
    SetControlColor(edPERFID, clBtnFace);
    MemoFidelizacao = new QPlainTextEdit(pagina);
    MemoFidelizacao->setObjectName("MemoFidelizacao");
    MemoFidelizacao->setReadOnly(true);
    MemoFidelizacao->setPlainText(QString::fromUtf8("Origem não encontrada: "));
    MemoFidelizacao->setGeometry(8, 48, 562, 60);
    MemoFidelizacao->setVisible(false);
    // FCarregando keeps changes made while the screen loads from being written to the customer as
    // if the user had chosen them.
    fcTreeCombo->OnChange = [this](TTreeComboBox& pCombo) {
        if (!FCarregando)
            RunGuarded([this, &pCombo] { fcTreeComboChange(pCombo.Text()); });
    };
    new TSaidaFidelizacao(fcTreeCombo, [this] {
        if (!FCarregando)
            fcTreeComboExit();
    });
    // Only a change of the dataset or of its row refreshes the page; an edit of a single field
    // does not come through here.
    FLigaFidelizacao = TDataLink(dm.Clientes, [this](TDataEvent pEvento, TField*) {
        if (pEvento == deDataSetChange || pEvento == deDataSetScroll)
            RunGuarded([this] { MostraFidelizacao(); });
    });
}

// 1-5.
void TfrmParceiro::PreencheComboIMG() {
    if (!fcTreeCombo)
        return;
    try {
        // 1.
        TDbDataSet& f = dm.Fidelizacao;
        f.Close();
        f.Open();
        f.First();
        ImageListIMGFID.clear();
        fcTreeCombo->Clear();
        const std::string pasta = f.IsEmpty() ? std::string() : f.FieldByName("PASTA").AsString();
        const std::string imagem = f.IsEmpty() ? std::string() : f.FieldByName("IMAGEM").AsString();
        // one picture per programme: its own when the file is there, else the built-in one
        std::vector<QPixmap> figuras;
        if (!Trim(pasta).empty() && !Trim(imagem).empty() && QDir(QString::fromStdString(pasta)).exists()) {
            // 2.
            for (; !f.Eof(); f.Next()) {
                const QString arquivo = QString::fromStdString(f.FieldByName("IMGFID").AsString());
                QPixmap recorte = QFileInfo(arquivo).isFile() ? RecorteImagem(arquivo) : QPixmap();
                // The image list takes only pictures that loaded, while figuras takes one entry
                // per row. With three programmes and no file for the second, the list grows by two
                // and figuras by three, so only figuras can be indexed by row.
                if (!recorte.isNull())
                    ImageListIMGFID.push_back(recorte);
                figuras.push_back(recorte.isNull() ? ImagemDesativada() : recorte);
            }
            PintaMemo(*MemoFidelizacao, "Caminho das imagens: " + pasta, Qt::black);
        } else {
            // 3.
            ImageListIMGFID.push_back(ImagemDesativada());
            PintaMemo(*MemoFidelizacao, "Caminho das imagens não encontrado: " + pasta, Qt::red);
        }
        // 4.
        const auto chamada = std::move(fcTreeCombo->OnChange);
        fcTreeCombo->OnChange = nullptr;
        size_t i = 0;
        // This walk must follow the same row order as the one that filled figuras. When the folder
        // was not found figuras is empty, and each node gets the single built-in picture. CODTAB
        // becomes the node's key, which MostraFidelizacao looks up.
        for (f.First(); !f.Eof(); f.Next(), ++i)
            fcTreeCombo->AddNode(nullptr, f.FieldByName("DESFID").AsString(),
                                 i < figuras.size() ? figuras[i] : ImageListIMGFID.front(),
                                 f.FieldByName("CODTAB").AsString());
        fcTreeCombo->OnChange = chamada;
        f.First();
    } catch (const std::exception& e) {
        // 5.
        ExibeErroOriginal("Falha na abertura da tabela.", e.what());
    }
}

// Finds the programme by its description, shows its percentage and stores its CODTAB in CODFID. An
// empty or unknown text changes nothing; without a customer row only the percentage is shown.
void TfrmParceiro::fcTreeComboChange(const std::string& pTexto) {
    TDataSet& f = dm.Fidelizacao;
    if (!f.Active() || pTexto.empty() || !f.Locate("DESFID", Variant(pTexto), {}))
        return;
    edPERFID->setText(QString::fromStdString(f.FieldByName("PERFID").AsString()));
    if (!dm.Clientes.Active() || dm.Clientes.RecordCount() == 0)
        return;
    EditaCliente();
    dm.Clientes.FieldByName("CODFID").SetAsInteger(f.FieldByName("CODTAB").AsInteger());
}

void TfrmParceiro::fcTreeComboExit() {
    // With no node selected the text is empty, and fcTreeComboChange returns at once.
    fcTreeComboChange(fcTreeCombo->SelectedNode() ? fcTreeCombo->SelectedNode()->text(0).toStdString() : std::string());
}

// The opposite direction of fcTreeComboChange: selects the node whose key equals the customer's
// CODFID. An empty or unknown code leaves no node selected and the percentage blank.
void TfrmParceiro::MostraFidelizacao() {
    TDataSet& c = dm.Clientes;
    TDataSet& f = dm.Fidelizacao;
    const bool linha = c.Active() && (c.RecordCount() > 0 || c.State() == dsInsert);
    const std::string codigo = linha ? Trim(c.FieldByName("CODFID").AsString()) : std::string();
    TTreeComboNode* escolhido = nullptr;
    for (TTreeComboNode* n : fcTreeCombo->Nodes())
        if (!codigo.empty() && n->Key == codigo)
            escolhido = n;
    // Without its handler the combo can follow the row without putting the customer into edit
    // mode.
    const auto chamada = std::move(fcTreeCombo->OnChange);
    fcTreeCombo->OnChange = nullptr;
    fcTreeCombo->SetSelectedNode(escolhido);
    fcTreeCombo->OnChange = chamada;
    // The test of escolhido comes first, so std::stoi never receives an empty code.
    const bool achou = escolhido && f.Active() && f.Locate("CODTAB", Variant(std::stoi(codigo)), {});
    edPERFID->setText(achou ? QString::fromStdString(f.FieldByName("PERFID").AsString()) : QString());
}
