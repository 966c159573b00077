/*
 * Wires and fills the filter controls: boxes enable their controls through Qt signals, and
 * look-ups copy a chosen key and its name into the fields. The CriaFiltro functions only build and
 * place controls, so the caller still has to connect them. LigaBusca hands the typed key to a
 * callback, from which an Escolhe function can run the search and read the name through the
 * caller's data set. A search that returns false leaves the fields and the data set as they were.
 */
#include "sales/products/FiltrosPesquisaProduto.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/products/KVFLCCLA.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/ui/NovosControles.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void ColoreFiltro(QWidget* pControle, bool pAtivo, const QString& pCorAtiva) {
    pControle->setEnabled(pAtivo);
    pControle->setStyleSheet(pAtivo ? pCorAtiva : QStringLiteral("background-color: #f0f0f0;"));
}

void LigaCaixasFiltro(QObject* pDono, std::initializer_list<std::pair<QCheckBox*, std::vector<QWidget*>>> pLigados,
                      const QString& pCorAtiva) {
    for (const auto& [caixa, controles] : pLigados) {
        // Set by hand because toggled fires only on a change; the boxes are therefore expected to
        // be unticked at this call.
        for (QWidget* w : controles)
            ColoreFiltro(w, false, pCorAtiva);
        // The controls are captured by value, since the initializer list is gone when the signal
        // fires. With pDono as context, the connection ends when pDono is destroyed.
        QObject::connect(caixa, &QCheckBox::toggled, pDono, [controles, pCorAtiva](bool pMarcado) {
            for (QWidget* w : controles)
                ColoreFiltro(w, pMarcado, pCorAtiva);
        });
    }
}

void LigaCaixasClasse(QObject* pDono, QGroupBox* pGrupo, std::initializer_list<QCheckBox*> pCaixas,
                      const QString& pCorAtiva) {
    for (QCheckBox* c : pCaixas) {
        // A box named "CheckBoxClasse1" would lead to "ComboClasse1", as "CheckBox" has eight
        // letters. The list must already exist inside pGrupo under that name, because the result
        // is used at once.
        auto* lista = pGrupo->findChild<TMappedComboBox*>(
            QString::fromStdString("Combo" + Copy(c->objectName().toStdString(), 9, 100)));
        ColoreFiltro(lista, false, pCorAtiva);
        QObject::connect(c, &QCheckBox::toggled, pDono, [lista, pCorAtiva](bool pMarcado) {
            // Index -1 selects no item, so a list that is switched off keeps no old choice behind.
            if (!pMarcado)
                lista->setCurrentIndex(-1);
            ColoreFiltro(lista, pMarcado, pCorAtiva);
        });
    }
}

void LigaBusca(QObject* pDono, QPushButton* pBusca, TMappedComboBox* pFilial, QLineEdit* pCodigo, int pLargura,
               std::function<void(const std::string&, const std::string&)> pEscolhe) {
    QObject::connect(pBusca, &QPushButton::clicked, pDono, [pEscolhe] { pEscolhe("", ""); });
    // editingFinished comes on Enter or when the field loses focus. A blank code opens no search;
    // with pLargura 6, "123" is passed on as three blanks and "123".
    QObject::connect(pCodigo, &QLineEdit::editingFinished, pDono, [pFilial, pCodigo, pLargura, pEscolhe] {
        if (!TrimmedTextOf(pCodigo).empty())
            pEscolhe(pFilial->Value(), PadLeft(TrimmedTextOf(pCodigo), pLargura, ' '));
    });
}

TFiltroBusca CriaFiltroFornecedor(QGroupBox* pGrupo) {
    // The grid installs itself as the layout of pGrupo, so the group must not have one yet.
    auto* g = new QGridLayout(pGrupo);
    TFiltroBusca f;
    f.Caixa = NovaCaixa(pGrupo, "ckFornecedor", QStringLiteral("Código"));
    f.Filial = NovaLista(pGrupo, "edFilFor");
    f.Codigo = NovoEdit(pGrupo, "edCodFor", 6);
    f.Busca = NovoBotao(pGrupo, "btedCodFor", QStringLiteral("..."), QString());
    f.Nome = NovoEdit(pGrupo, "DBNOMCLI");
    f.Fantasia = NovoEdit(pGrupo, "DBULTNOM");
    f.Nome->setReadOnly(true);
    f.Fantasia->setReadOnly(true);
    g->addWidget(f.Caixa, 0, 0);
    g->addWidget(f.Filial, 0, 1);
    g->addWidget(f.Codigo, 0, 2);
    g->addWidget(f.Busca, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Nome/Razão Social"), pGrupo), 1, 0);
    g->addWidget(f.Nome, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Sobrenome/Nome Fantasia"), pGrupo), 2, 0);
    g->addWidget(f.Fantasia, 2, 1, 1, 3);
    return f;
}

TFiltroBusca CriaFiltroClassificacao(QGroupBox* pGrupo, QGridLayout* pGrade, int pLinha, QCheckBox*& pControlado,
                                     TMappedComboBox*& pListaControlado) {
    // Fantasia stays null here, so code that takes any TFiltroBusca must allow for that. The rows
    // go into the caller's grid: with pLinha 4, rows 4, 5 and 6 are taken.
    TFiltroBusca f;
    f.Caixa = NovaCaixa(pGrupo, "ck_cla", QStringLiteral("Classificação"));
    f.Filial = NovaLista(pGrupo, "cb_filcla");
    f.Codigo = NovoEdit(pGrupo, "cb_seqcla", 10);
    f.Busca = NovoBotao(pGrupo, "bt_seqcla", QStringLiteral("..."), QString());
    f.Nome = NovoEdit(pGrupo, "ed_descla");
    f.Nome->setReadOnly(true);
    pGrade->addWidget(f.Caixa, pLinha, 0);
    pGrade->addWidget(f.Filial, pLinha, 1);
    pGrade->addWidget(f.Codigo, pLinha, 2);
    pGrade->addWidget(f.Busca, pLinha, 3);
    pGrade->addWidget(f.Nome, pLinha + 1, 1, 1, 3);
    pControlado = NovaCaixa(pGrupo, "ck_lpc", QStringLiteral("Prod. Controlado"));
    pListaControlado = NovaLista(pGrupo, "cb_lpc");
    pGrade->addWidget(pControlado, pLinha + 2, 0);
    pGrade->addWidget(pListaControlado, pLinha + 2, 1, 1, 3);
    return f;
}

void EscolheProdutor(TDbDataSet& pMarca, TMappedComboBox& pFilial, QLineEdit& pCodigo, QLineEdit& pNome,
                     const std::string& pFilialDigitada, const std::string& pCodigoDigitado) {
    // The search takes the key by reference and replaces it with the chosen one, hence the copies
    // of the const parameters.
    std::string filial = pFilialDigitada, codigo = pCodigoDigitado;
    if (!frmAchaPar().PesquisaMarca(filial, codigo))
        return;
    pFilial.SetValue(filial);
    pCodigo.setText(QString::fromStdString(codigo));
    // Closed and opened again so that the query runs with the new key. Its statement must already
    // have the parameters FILMAR and CODMAR and return NOMCLI, as Marca in TdmEtiquetasProd does.
    pMarca.Close();
    pMarca.ParamByName("FILMAR").SetAsString(filial);
    pMarca.ParamByName("CODMAR").SetAsString(codigo);
    pMarca.Open();
    pNome.setText(QString::fromStdString(pMarca.IsEmpty() ? "" : pMarca.FieldByName("NOMCLI").AsString()));
}

TEscolhaBusca EscolheFornecedor(TDbDataSet& pFornecedor, const TFiltroBusca& pFiltro,
                                const std::string& pFilialDigitada, const std::string& pCodigoDigitado) {
    std::string filial = pFilialDigitada, codigo = pCodigoDigitado;
    if (!frmAchaPar().PesquisaFornecedor(filial, codigo))
        return TEscolhaBusca::Nenhuma;
    pFiltro.Filial->SetValue(filial);
    pFiltro.Codigo->setText(QString::fromStdString(codigo));
    pFornecedor.Close();
    pFornecedor.ParamByName("FILCLI").SetAsString(filial);
    pFornecedor.ParamByName("CODCLI").SetAsString(codigo);
    pFornecedor.Open();
    const bool achou = !pFornecedor.IsEmpty();
    pFiltro.Nome->setText(QString::fromStdString(achou ? pFornecedor.FieldByName("NOMCLI").AsString() : ""));
    pFiltro.Fantasia->setText(QString::fromStdString(achou ? pFornecedor.FieldByName("ULTNOM").AsString() : ""));
    // NaoEncontrada differs from Nenhuma in that the new key is already shown and the names have
    // been emptied.
    return achou ? TEscolhaBusca::Encontrada : TEscolhaBusca::NaoEncontrada;
}

void EscolheClassificacao(TDbDataSet& pConsulta, TMappedComboBox& pFilial, QLineEdit& pSequencia, QLineEdit& pDescricao,
                          const std::string& pFilialDigitada, const std::string& pSequenciaDigitada) {
    std::string filial = pFilialDigitada, sequencia = pSequenciaDigitada;
    if (!frmlccla().PesquisaClassificacao(filial, sequencia))
        return;
    pFilial.SetValue(filial);
    // Trimmed first so that the padding always starts from the bare number: "42" becomes eight
    // blanks and "42".
    pSequencia.setText(QString::fromStdString(PadLeft(Trim(sequencia), 10, ' ')));
    pConsulta.Close();
    // Unlike the producer and supplier look-ups, this one sets its own statement, replacing any
    // that pConsulta held, so a general-purpose data set will do.
    pConsulta.SQL().SetText("SELECT CLA.DESCLA\nFROM KV_CLA CLA\nWHERE CLA.CODFIL = :CODFIL\nAND CLA.SEQUEN = :SEQUEN");
    pConsulta.ParamByName("CODFIL").SetAsString(filial);
    // Read back untrimmed, so that the parameter keeps the leading blanks added above.
    pConsulta.ParamByName("SEQUEN").SetAsString(TextOf(&pSequencia));
    pConsulta.Open();
    pDescricao.setText(QString::fromStdString(pConsulta.IsEmpty() ? "" : pConsulta.FieldByName("DESCLA").AsString()));
    pConsulta.Close();
}
