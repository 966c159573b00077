#pragma once

#include "platform/data/TDataSet.h"
#include "sales/customers/DocumentoParceiro.h"
#include "sales/foundation/KVUTipoMensagem.h"

#include <QPixmap>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QDateEdit;
class QDoubleSpinBox;
class TComboDlg;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QMenu;
class TDbEdit;
class TDbGrid;
class TDbMemo;
class TDbRichEdit;
class TOptionalDateEdit;
class QKeyEvent;
class TDataSet;
class TDbDataSet;
class TField;
class TKVBuscaCep;
class TMappedComboBox;
class TDbGrid;
class TLookupComboBox;
class QTableWidget;
class QSpinBox;
class TRecordViewPanel;
class TdmParceiro;
class TRBMenuItem;
class TRBPopupMenu;
class TConsultaCNPJ;
class TConsultaCPF;
class QMenu;
class TDbGrid;
class TfcTreeViewKORVEL;
class TKORVELUpdateSQL;
class TfrmCaraterizacaoCadastro;
class TComboDlg;
class TTreeComboBox;
class QPlainTextEdit;

// "Cadastro de Parceiros": customers and the same partners in their other roles, over the customer data module.
// An MDI child with one instance; the logic runs without the window being shown. The rules that need no window
// are the document's (TDocumentoParceiro), which reaches the form through TTelaParceiro.
class TfrmParceiro : public QWidget, private TTelaParceiro {
public:
    // Over pDados, or the application's data module when null.
    explicit TfrmParceiro(TdmParceiro* pDados = nullptr, QWidget* pParent = nullptr);
    ~TfrmParceiro() override;

    TDocumentoParceiro& Documento() { return FDocumento; }
    TdmParceiro& Dados() const { return dm; }

    // A control of the screen by its object name, which is the name the form gives it (DBNOMCLI, Fichario…).
    template <class T = QWidget> T* Controle(const char* pNome) const {
        return findChild<T*>(QString::fromLatin1(pNome));
    }
    // The page of pPagina, and the relation box of letter pIndice in kLetrasRelacoes.
    QWidget* Pagina(TPaginaParceiro pPagina) const { return Paginas[pPagina]; }
    QCheckBox* CaixaRelacao(size_t pIndice) const { return cBoxRelacoes[pIndice]; }
    // The OK button's save menu and its two items.
    TRBPopupMenu* MenuSalva() const { return PopupMenuPrincipal; }
    TRBMenuItem* ItemSalva() const { return MenuItemSalva; }
    TRBMenuItem* ItemSalvaImprime() const { return MenuItemSalvaImprime; }

    // The screen's state.
    bool EmEdicao() const { return FEmEdicao; }
    bool CreditScoreAtivo() const { return FDocumento.CreditScoreAtivo(); }
    bool ImprimeAposGravar() const { return FImprimeAposGravar; }
    bool CaracterizacaoParceiro() const { return FCaracterizacaoParceiro; }
    bool CaracterizacaoCarregada() const { return FCaracterizacaoCarregada; }
    // Who locked the screen with "&Protege" and the lock's digest; empty while unlocked.
    const std::string& BloqueioUsuario() const { return FBloqueioUsuario; }
    const std::string& BloqueioSenha() const { return FBloqueioSenha; }
    // The availability grid's cells: the header row, then one row per quarter of an hour.
    const std::vector<std::vector<std::string>>& GradeHoras() const { return FGradeHoras; }

    // The OK button's save menu and the registration sheet printed after a save (KVFPARCEIRO_Ficha.cpp).
    void MontaMenuSalva();
    void MenuItemSalvaClick();
    // pModelo: a template file listed under "Salva e Imprime"; empty for the built-in layout.
    void MenuPadraoClick(const std::string& pModelo = "");
    // The save's name of MontaSQLFichaCadastral.
    void MontaHistoricoCadastro(TDbDataSet& pQuery);
    void ImprimeFichaCadastral();

    // Life cycle.
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();

    // Header.
    void EditCodigoExit();
    void btnBuscaClick();
    void BtnNovoClick();
    void BtnDesfazClick();
    void LeCliente(bool pNovo);
    void LeRelacoes();
    void DefineModoEdicao(bool pEdicao);
    // Branch and code with the exit handler detached, then the partner loaded and the screen shown.
    void MostraCliente(const std::string& pFilial, const std::string& pCodigo);
    // Branch and code typed into the header, then read as when the code is left (the history's "open" button).
    void DigitaParceiro(const std::string& pFilial, const std::string& pCodigo);
    // The DAV screen's hand-over: the address page with the focus in the street.
    void MostraEnderecos();
    void IMGCLIDblClick();
    void cBoxClienteClick();
    void cBoxUsuariosClick();
    void btIncluiParentesClick();
    // The save: every check, then one transaction; false when nothing was saved. A silent refusal raises EAbort.
    bool GravaParceiro();
    void OKBtnClick();

    // Field rules.
    void DBFLGTIPChange();
    void DBESTCIVChange();
    void DBNUMDOCExit();
    void DBNUMDOCENDExit();
    void DBNOMCLIExit(TDbEdit* pEdit);
    void PreencheMunicipio(TDbEdit* pCep);
    void btnBuscaCEPCliClick();
    void BuscaCep(bool pLimpa);
    void Brasileira(int pModo, bool pBrasileira);
    // Person type as index of DBFLGTIP (-1 none).
    int TipoPessoa() const;

    // Services of the tab pages.
    std::string CreditoManualPadrao();
    void AjustaTituloContatos();
    void DBCODPAIExit();
    void DBCODPAI_ENDExit();
    void VerificaCRC();
    void MarcaCamposObrigatorios();
    void PintaCamposSomenteLeitura();
    void ModoParceiroFilial(bool pFilial);
    void MostraSituacaoParceiro();
    void CarregaMotivosDesativacao();
    std::string ValidaPortadoresFilial();
    void AjustaModoEdicao(bool pEdicao);
    void AplicaConsultaDocumento(const TConsultaCNPJ* pCnpj, const TConsultaCPF* pCpf);
    void HabilitaObservacoes(bool pPode);
    void MostraDescricaoCNAE(const std::string& pCodigo);
    void MostraUsuarioProspeccao();
    void AjustaTitulosClasses();
    void MontaGradeDisponibilidade();
    void MontaSQLFichaCadastral(TDbDataSet& pQuery);
    void AtualizaBotaoDesativaEndereco();
    void CarregaTiposARC();
    void MostraARCEndereco();
    void BloqueiaIdentificacao();
    void HabilitaRelacoes();
    void DefineEdicaoFinanceiro(bool pPode);
    void CarregaEnderecosLimite();
    void LimpaInscricaoEnderecos();
    void PreencheComboIMG();
    void ConfiguraPersonalizado(bool pSoTela);
    void ConfiguraPersonalizadoEndereco(bool pSoTela);
    void cBoxFornecedorClick();
    void btIncluiEnderecoClick();

    // Addresses.
    void MontaFichaEnderecos(QWidget* pPagina);
    void Ficha2Show();
    void btExcluiEnderecoClick();
    void bt_desativaendClick();
    // The kind of Tipo_Endereco whose CODTAB is pCodigo.
    void DBDESENDCloseUp(int pCodigo);
    void gd_EnderecosRowChanged();
    void DBREGARCloseUp(const std::string& pTexto);
    std::string TextoARC();
    void DBCODLOGCliExit();
    bool RegiaoEditavel();
    void DBENDPRIBeforeDropDown();
    // The address whose CODENDERECO is pChave.
    void DBENDPRICloseUp(const std::string& pChave);
    void btIncluiEndPrefClick();
    void btExcluiEndPrefClick();
    void cbFilEndPrefCloseUp(const std::string& pFilial);
    void cbEndPrefCloseUp(const std::string& pFilial, int pNumero);
    bool PodeAlterarPreferencial();
    void FiltraEnderecoPersonalizado();
    void gdHorasDblClick();
    void cbUFChange(const std::string& pEstado);
    void cbUFExit(const std::string& pEstado);
    // The city combo on the current address's CODIBG.
    void MostraCidadeEndereco();
    void DBCODIBGBeforeDropDown();
    // The city of qr_IBG whose CODIBG is pCodigo.
    void DBCODIBGCloseUp(const std::string& pCodigo);
    // Centre PnlEndereco in fgdFichaEnd (fgdFichaEndResize, PnlEndSupResize).
    void fgdFichaEndResize();
    // The main address of the loaded customer shown in DBENDPRI.
    void MostraEnderecoPrincipal();
    // The region combo shows the current address's region; a choice stores it there.
    void MostraRegiaoEndereco();
    void cbRegiaoCloseUp(const std::string& pRegiao);

    // Identification, documents, spouse and deactivation.
    void MontaIdentidade();
    void DBFLGTIPCloseUp();
    void DBFLGTIPExit();
    void LimpaRGEnderecos();
    void CopiaInscricaoEndereco();
    void EditDocChange();
    void DBNUMDOCEnter();
    void DBDATOPEExit();
    void cb_TipoEntidadeCloseUp();
    void bt_ConsultaDocumentoClick();
    void DBESTCIVCloseUp();
    void cd_CodConExit();
    void cd_CodConCustomDlg();
    void ConfirmaConjuge(const std::string& pFilial, const std::string& pCodigo);
    void LimpaDadosConjuge();
    void DBE_MCONExit();
    void MostraGrupoConjuge();
    void btnDesativaClick();
    // The reason's code, or the form's reactivation when null.
    void AlternaAtivacao(const int* pMotivo);
    std::string DescricaoMotivoDesativacao(int pCodigo);

    // Vehicles page.
    void CarregaListasVeiculos();
    void btIncluiVeiculoClick();
    void btExcluiVeiculoClick();
    void grVeiculoFieldChanged(TField& pCampo);
    void SalvaVeiculos();
    bool PlacaPodeSerTransferida(const std::string& pPlaca);
    void grVeiculoKeyDown(int& pTecla);
    // The nine column operations: the column NACION, TRAFEG or VEIATI inverted, set or cleared on every vehicle.
    enum TOperacaoColuna { ocInverte, ocMarca, ocDesmarca };
    void OperaColunaVeiculos(const char* pCampo, TOperacaoColuna pOperacao);

    // Contacts of the relatives page.
    void CarregaGrausContato();
    void lcgrauCloseUp();
    void btExcluiParentesClick();
    void gdParentesFieldChanged(TField& pCampo);
    void gdParentesCellChanged();
    void gdParentesCalcCellColors(TField& pCampo, QColor& pFundo, QColor& pFonte);
    void gdParentesKeyDown(int& pTecla);
    void DBCONTATClick();
    bool PodeAlterarContatoRetirada();

    // Current account, credit limit and credit score.
    void MontaContaCorrente();
    void DesligaContaCorrente();
    void TabContaCorrenteShow();
    void HabilitaLimites(bool pPode);
    void btIncluiLimiteClick();
    void btExcluiLimiteClick();
    void gdlimcccRowChanged();
    void gdlimcccFieldChanged(TField* pCampo);
    // The kind of code pTipo chosen for the current limit.
    void lcTipoCloseUp(const std::string& pTipo);
    // The plan or billing address chosen in pLista copied into the limit being edited.
    void lcplanopadraoCloseUp(TDataSet& pLista);
    void lcenderecoCloseUp(TDataSet& pLista);
    // The kind of code pTipo chosen for the current billing date.
    void lctipodatasExit(const std::string& pTipo);
    void tbPortadIncluiClick();
    void tbExcluirPortadClick();
    void btIncluiFatClick();
    void btExcluiFatClick();
    void gddatasFieldChanged(TField* pCampo);
    bool LimiteTemChave();
    void Ficha3Show();
    void DBVALOR1Exit();
    void CreditScoreShow();
    void DBLIMMAXChange();
    void DBPREMAXChange();
    void DBLIMMAXExit();
    void DBPREMAXExit();
    void CarregaCreditScore();
    // The points tree from rows of NIVEL, DESCRI and PONTOS.
    void MontaArvorePontos(TDataSet& pPontos);
    void MontaEditoresContaCorrente();
    // The branch, bearer and kind lists of the editors, read once.
    void CarregaEditoresContaCorrente();
    // Centres PnlFinanceiro in its page.
    void Ficha3Resize();

    std::vector<TDataSet*> DataSets();

    // The "Personali&zado" pages and the characterisation frames of the partner and of its address.
    void MontaPersonalizado();
    // Lists the free fields of the rows just opened in both record views.
    void ConfiguraCamposLivres();

    // Page switching; the "&Protege" lock and the history button.
    void btnProtegeClick();
    void btnHistoricoClick();
    void MontaRegrasPaginas();
    // The resize handlers and their hooks.
    void MontaRedimensionamento();
    void FormResize();
    void Ficha1Resize();
    void Ficha6Resize();
    void Panel11Resize();
    void TelaSPCResize();
    void FicharioChange(int pPagina);
    void Ficha4Show();
    void VoltaPrimeiraPagina();
    void PaginaContatos();
    void PaginaEnderecos();
    void PaginaFinanceiro(bool pFilial);
    void PaginaContaCorrente();
    void PaginaVeiculos();
    // The characterisation frames written after the save's commit.
    void GravaCaracterizacoes() override;

    // Roles: the supplier options and the carrier's registration.
    void MontaPapeis();
    void ck_pedeleClick();
    void cBoxTransportadorClick();

    // Bank accounts, credit references and the partner's codes per branch; the credit-bureau times; the supplier's
    // notes.
    void MontaContas();
    void bt_incluirClick();
    void bt_excluirClick();
    // The address whose CHVEND is pChave chosen for the current account.
    void cb_endCloseUp(const std::string& pChave);
    void pg_finChange(int pPagina);
    void tb_NovoRFCClick();
    void tb_ExcluiRFCClick();
    void bt_incClick();
    void bt_delClick();
    bool ConfirmaRemocaoMeuCodigo();
    // The address list of cb_end read again from qr_end.
    void CarregaEnderecosConta();
    void MontaTemposSPC();
    // The other editors of the credit-bureau page, in its scroll box, and the page's text for other person types.
    void MontaCamposSPC();
    // The edits set from the row's month counts.
    void MostraTemposSPC();
    // The row's month counts set from the edits (years x 12 + months).
    void PassaTemposSPC() override;
    void MontaCompras();

    // Notes, prospecting and the CNAE code.
    void MontaObservacoes();
    void MontaProspeccao();
    void MontaCNAE();
    void bt_codcnaeClick();
    // The tree's chosen line taken; false refuses it (the tree stays open).
    bool SelecionaCNAE(const std::string& pLinha);
    void ed_codcnaeExit();
    bool DefineUsuarioProspeccao(const std::string& pApelido);
    void cb_UsuPPExit();
    void ch_FlgPPClick();
    void btnAddObsClick();
    void DBOBSERVExit();

    // Sales preferences, the purchase discount, bonus rules and commercial agreements; pharmacy lists.
    void MontaComercial();
    // The domain lists of the editors, read once.
    void CarregaListasComercial();
    void MostraPreferenciasVenda();
    void cmbPlanosExit();
    void cmbPortadorExit();
    void cmbVendedorExit();
    void DBDESCONExit();
    void PreencheZeroDesconto();
    void tbIncluiBonusClick();
    void tbExcluiBonusClick();
    void gridBonusFieldChanged(TField& pCampo);
    void btAddDesClick();
    void btDelDesClick();
    void gdDescontoFieldChanged(TField& pCampo);
    void cdRefProDesExit();
    void cdRefProDesCustomDlg();
    void SelecionaProdutoDesconto(const std::string& pReferencia);
    // The plan of qr_pgt's current row chosen for the current agreement.
    void cb_pgtCloseUp();
    // The page rules of the bonus and agreement pages.
    void PaginaBonus();
    void PaginaAcordos();
    void MontaFarmacia();
    void cddoeCustomDlg();
    void cddoeExit();
    void cddoeKeyDown(int& pTecla);
    void btIncluidoeClick();
    void btExcluidoeClick();
    void cddruCustomDlg();
    void cddruExit();
    void cddruKeyDown(int& pTecla);
    void btIncluidruClick();
    void btExcluidruClick();

    // The linked partner, the default indicator and the guarantor.
    void MontaVinculos();
    void ConfirmaVinculo(const std::string& pFilial, const std::string& pCodigo);
    void ConfirmaIndicador(const std::string& pFilial, const std::string& pCodigo);
    void ConfirmaFiador(const std::string& pFilial, const std::string& pCodigo);
    void edCodVinExit();
    void edCodguiExit();
    void cd_CodFiaExit();
    void edCodVinCustomDlg();
    void edCodguiCustomDlg();
    void cd_CodFiaCustomDlg();
    void edFilVinExit();
    void DBGLOBALCloseUp();
    void DBNAODIVClick();
    // The three pairs, the billing form and the switches as the customer row holds them.
    void MostraVinculos();

    // The loyalty programme.
    void MontaFidelizacao();
    void fcTreeComboChange(const std::string& pTexto);
    void fcTreeComboExit();
    // The stored programme shown in the combo and its percentage.
    void MostraFidelizacao();

protected:
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    TdmParceiro& dm;
    // Header and tool bar.
    QLabel *lb_aviso, *lb_spc, *lbSituacao;
    TMappedComboBox* EditFilial;
    QLineEdit* EditCodigo;
    QToolButton *BtnBusca, *BtnDesfaz, *BtnNovo, *BtnDesativa, *BtnHistorico, *OKBtn, *BtnProtege;
    QFrame* ToolBar;
    // Name panel.
    QLabel *lbNome, *lbSobrenome;
    TDbEdit *DBNOMCLI, *DBULTNOM;
    QTabWidget* Fichario;
    std::vector<QWidget*> Paginas;
    // Identification page.
    QComboBox *DBFLGTIP, *DBCODSEX, *DBESTCIV, *DBPOREMP, *DBTIPEMP;
    QLabel *lbTipo, *lbSexo, *lbEstCiv, *lbPorte, *lbTipoEmpresa, *lbNascimento, *lbTipoEntidade, *lbCRC, *lbCelular,
        *lbEmail, *lbDocumento;
    TMappedComboBox *DBDETTIP, *DBCODPAI;
    QCheckBox* cbEntIsenta;
    TDbEdit *DBNUMDOC, *DBINSEST, *DBDATNAS, *DBCODCRC, *DBDDDCEL, *DBNUMCEL, *DBE_MAIL, *DBID_ORG, *DBID_EST,
        *DBID_DAT, *DBCONJUGCli, *DBCODNAE, *DBDATA01, *DBDATA02, *DBDATA03;
    QLabel *lbID_ORG, *lbID_EST, *lbID_DAT;
    QGroupBox *gbConjuge, *gbOutrasDatas, *gbProspeccao, *gbContatos;
    QCheckBox *cbProspeccao, *cbAtualizaCustos, *cbUsaReferencia;
    QLabel* IMGCLI;
    // The relation boxes in the fixed letter order F, M, T, I, R, N, X, O, A, C, then Cliente and Usuário.
    std::vector<QCheckBox*> cBoxRelacoes;
    QCheckBox *cBoxCliente, *cBoxUsuarios;
    // Address page.
    QWidget* pnEnderecoCli;
    TDbEdit *DBCODCEPCli, *DBCODLOGCli, *DBTIPLOGCli, *DBENDERECli, *DBNUMEROCli, *DBCOMPLECli, *DBBAIRROCli,
        *DBNOMCIDCli, *DBESTRANCli, *DBCODIBGCli, *DBNUMDOCEND, *DBINSESTEND, *DBINSMUNEND;
    QLabel *lbEnderecoCli, *lbCidadeCli, *lbNUMDOCEND, *lbINSESTEND, *lbINSMUNEND;
    QFrame* BevelEnd;
    TMappedComboBox *DBSIGESTCli, *DBCODPAI_END;
    QComboBox* cbRegiao;
    QToolButton* btnBuscaCEPCli;
    std::unique_ptr<TKVBuscaCep> KorvelBuscaCep;
    // SPC page and relatives.
    QWidget *pnSPC1, *pnSPC2;
    QGroupBox* gbConjugeSPC;
    // The partner's notes, stored as rich text.
    TDbRichEdit* DBOBSERV;
    // Screen state.
    bool FEmEdicao = false;
    bool ParceiroEhUsuario = false;
    bool FImprimeAposGravar = false;
    // The OK button's save menu and the registration sheet printed after a save (KVFPARCEIRO_Ficha.cpp).
    TRBPopupMenu* PopupMenuPrincipal = nullptr;
    TRBMenuItem *MenuItemSalva = nullptr, *MenuItemSalvaImprime = nullptr, *MenuPadrao = nullptr;
    std::string ModeloFicha;
    std::unique_ptr<TDbDataSet> CfgFicha;
    bool FCaracterizacaoParceiro = false, CaracterizacaoEndereco = false;
    // Keys of the linked partner, the indicator and the guarantor as loaded.
    std::string ChaveVinculo, ChaveIndicador, ChaveFiador;
    // Whether FormCreate opened the look-ups; a failure closes the screen.
    bool Criado = false;
    // Addresses.
    QToolButton *btIncluiEndereco = nullptr, *btExcluiEndereco = nullptr, *bt_desativaend = nullptr,
                *btIncluiEndPref = nullptr, *btExcluiEndPref = nullptr;
    TDbGrid *gd_Enderecos = nullptr, *gdEndPref = nullptr;
    TLookupComboBox *DBDESEND = nullptr, *DBENDPRI = nullptr, *cbEndPref = nullptr, *DBCODIBG = nullptr;
    QComboBox* DBREGAR = nullptr;
    TMappedComboBox* cbFilEndPref = nullptr;
    QTabWidget* FicharioEnd = nullptr;
    QTableWidget* gdHoras = nullptr;
    QGroupBox *gbEndPref = nullptr, *gbEndPri = nullptr;
    std::vector<std::vector<std::string>> FGradeHoras;
    // Identification, documents, spouse and deactivation.
    QToolButton *bt_ConsultaDocumento, *btCodCon;
    TMappedComboBox *EditDoc, *cb_FilCon;
    TDbEdit *DBDATOPE, *cd_CodCon, *DBDOCCON, *DBNASCONCli, *DBE_MCON, *DBDDTCON, *DBTELCON2, *DBDDCCON, *DBCELCON;
    QComboBox* DBSexCon;
    QLabel *lbINSESTENDTitulo, *DesativadoCli, *lb_Desativa;
    QGroupBox* gb_CodConjuge;
    QWidget* PnlConjuge;
    QMenu* pm_Desativa;
    // Vehicles page.
    TDbGrid* grVeiculo;
    QLineEdit* DBPLACAS;
    TMappedComboBox *cbTipo, *cbCor, *dbVEICCCPRE, *DBSIGEST;
    QToolButton *btIncluiVeiculo, *btExcluiVeiculo, *bt_Inverter, *bt_Marca, *bt_Desmar;
    QMenu *pm_InvVei, *pm_MarVei, *pm_DesVei;
    // Contacts of the relatives page.
    TDbGrid* gdParentes;
    QLineEdit *DBCONTAT, *ddd, *numfon, *dddcel, *numcel, *dddfax, *numfax, *email;
    TMappedComboBox *cbSexo, *lcgrau;
    QToolButton *btIncluiParentes, *btExcluiParentes;
    TMappedComboBox* dbCONBOL;
    // Current account, credit limit and credit score.
    TDbGrid *gdlimccc, *grPortadorFil, *gddatas, *gdfxc;
    QToolButton *btIncluiLimite, *btExcluiLimite, *tbPortadInclui, *tbExcluirPortad, *btIncluiFat, *btExcluiFat;
    TDbEdit *DBVALOR1, *DBVALLIM, *DBLIMMAX, *DBPREMAX;
    QLineEdit *DBLIMCOM, *DBPRECOM, *DBLIMDIS, *DBPREDIS;
    QCheckBox *cb_CobSpc, *DBEDICRE;
    TfcTreeViewKORVEL* tvPontos;
    TDbMemo* DBSugestoes;
    // The cell editors of the limits, bearer and billing-date grids.
    TLookupComboBox *lcTipo = nullptr, *lcplanopadrao = nullptr, *lcendereco = nullptr, *luPortador = nullptr,
                    *lctipodatas = nullptr;
    TMappedComboBox *DBLIMCODFIL = nullptr, *luPORTAD = nullptr, *cbdiasemana = nullptr;
    QSpinBox *spCarenc = nullptr, *spDiafix = nullptr, *DBDIAMES = nullptr;
    QLineEdit* ed_limccc = nullptr;
    // The "Personali&zado" pages and the characterisation frames of the partner and of its address.
    QTabWidget* pc_Personalizado = nullptr;
    QWidget *ts_Farmacia = nullptr, *ts_Campos = nullptr, *ts_caracterizacao = nullptr, *ScrollBox3 = nullptr;
    TfrmCaraterizacaoCadastro *frmCaraterizacaoCadastro1 = nullptr, *frmCaraterizacaoCadastro2 = nullptr;
    bool FCaracterizacaoCarregada = false;
    // The customer's free fields (TP_CLI) on "Campos" and the address's (TP_END) on its "Personalizado" page.
    TRecordViewPanel *RecViewCli = nullptr, *RecViewEnd = nullptr;
    // Page switching.
    QWidget* PnlFinanceiro = nullptr;
    // The "&Protege" lock: who locked the screen and the lock dialog's digest; empty while unlocked.
    std::string FBloqueioUsuario, FBloqueioSenha;
    // Set while the tab bar handles the user's click or key.
    bool FTrocaUsuario = false;
    bool FRedimensionando = false;
    // Roles: the supplier options and the carrier's registration.
    QCheckBox *ck_pedele = nullptr, *DB_REGESP = nullptr;
    TDbEdit* DBCOD_RNTC = nullptr;
    QLabel* lbRNTC = nullptr;
    TDataLink FLigaPapeis;
    // Bank accounts, credit references and the partner's codes per branch.
    QTabWidget* pg_fin = nullptr;
    TDbGrid *gd_cbp = nullptr, *gd_RefCredito = nullptr, *gd_meucod = nullptr;
    QToolButton *bt_incluir = nullptr, *bt_excluir = nullptr, *tb_NovoRFC = nullptr, *tb_ExcluiRFC = nullptr,
                *bt_inc = nullptr, *bt_del = nullptr;
    QComboBox* cb_end = nullptr;
    TMappedComboBox *cb_tipcon = nullptr, *cb_codfil = nullptr;
    QLineEdit* ed_SENFTP = nullptr;
    // The credit-bureau times in years and months: at the job, at the address, married, at the previous job.
    // (se_AnoTra, se_MesTra, se_AnoMor, se_MesMor, se_AnoCas, se_MesCas, se_AnoAnt, se_MesAnt)
    QSpinBox *AnosSPC[4] = {}, *MesesSPC[4] = {};
    TDataLink FLigaOcupacoes;
    TDataLink FLigaTemposSPC;
    bool FMostrandoTempos = false;
    // The supplier's notes (OBSFOR) on the financial page "Compras".
    QGroupBox* gbObsFor = nullptr;
    TDbRichEdit* DBOBSFOR = nullptr;
    TDataLink FLigaEnderecosConta, FLigaReferencias;
    // Notes: the append-only tool bar, the checkout note and the credit reference's note.
    QFrame* tbObs = nullptr;
    QToolButton* btnAddObs = nullptr;
    TDbEdit* edOBSOUT = nullptr;
    QMenu* pmObs = nullptr;
    TDbRichEdit* DBOBSERV_RFC = nullptr;
    // Prospecting: the dates and the prospecting user, stored by its branch and code.
    TOptionalDateEdit *dt_DePP = nullptr, *dt_AtePP = nullptr;
    TMappedComboBox* cb_UsuPP = nullptr;
    TDataLink FLigaProspeccao;
    // The CNAE code's description and its tree.
    QLineEdit* ed_desc_codnae = nullptr;
    QToolButton* bt_codcnae = nullptr;
    // Sales preferences (plan, bearer and seller), the purchase discount, bonus rules and commercial agreements.
    TLookupComboBox *cmbPlanos = nullptr, *cmbPortador = nullptr, *cmbVendedor = nullptr, *cb_pgt = nullptr;
    QDoubleSpinBox* DBDESCON = nullptr;
    TMappedComboBox* cbTipoDesconto = nullptr;
    TDbGrid *gridBonus = nullptr, *gdDesconto = nullptr;
    QFrame *tbBonus = nullptr, *tbDescontos = nullptr;
    QToolButton *tbIncluiBonus = nullptr, *tbExcluiBonus = nullptr, *btAddDes = nullptr, *btDelDes = nullptr;
    TComboDlg* cdRefProDes = nullptr;
    TMappedComboBox *cbFilialBonus = nullptr, *cbTIPPAR = nullptr, *cbFilDescon = nullptr, *DBTIPACO = nullptr;
    std::vector<TMappedComboBox*> cbBonusClasses, cbClassesDesconto;
    QLineEdit *cb_Qtdven = nullptr, *cb_Qtdbon = nullptr, *cb_acordo = nullptr;
    QDateEdit* DBDATVAL = nullptr;
    // Whether the user changed the combo's text since it last showed the customer.
    bool FPlanoAlterado = false, FPortadorAlterado = false, FVendedorAlterado = false;
    TDataLink FLigaComercial;
    // Pharmacy lists: the customer's chronic diseases and drugs in use, each code with its look-up.
    TDbGrid *grdoe = nullptr, *grdru = nullptr;
    TComboDlg *cddoe = nullptr, *cddru = nullptr;
    QToolButton *btIncluidoe = nullptr, *btExcluidoe = nullptr, *btIncluidru = nullptr, *btExcluidru = nullptr;
    // The linked partner, the default indicator and the guarantor (branch, code and name), the billing form that
    // depends on the link, and the cheque-limit switches.
    TMappedComboBox *edFilVin = nullptr, *edFilgui = nullptr, *cb_FilFia = nullptr, *DBGLOBAL = nullptr;
    QLineEdit *edCodVin = nullptr, *edCodgui = nullptr, *cd_CodFia = nullptr, *edNomVin = nullptr, *edNomGui = nullptr,
              *ed_fiador = nullptr;
    QToolButton *btCodVin = nullptr, *btCodgui = nullptr, *btCodFia = nullptr;
    QCheckBox *DBNAODIV = nullptr, *DBISECHE = nullptr;
    TDbEdit* ed_limiteche = nullptr;
    TDataLink FLigaVinculos;
    // The loyalty programme: the tree combo with the programmes' pictures, the percentage and the folder's memo.
    TTreeComboBox* fcTreeCombo = nullptr;
    QLineEdit* edPERFID = nullptr;
    QPlainTextEdit* MemoFidelizacao = nullptr;
    // The pictures of the programmes whose files exist, or the built-in one alone.
    std::vector<QPixmap> ImageListIMGFID;
    TDataLink FLigaFidelizacao;

    TDocumentoParceiro FDocumento;
    void MostraPagina(TPaginaParceiro pPagina) override;
    void FocaCampo(const std::string& pControle) override;
    int Pergunta(const std::string& pTexto, const std::string& pCaption, TTipoMensagem pTipo) override;
    void Avisa(const std::string& pTexto, const std::string& pCaption, TTipoMensagem pTipo) override;
    int PedeAutorizacao(int pPermissao, std::string& pFilial, std::string& pCodigo, std::string& pPermissoes) override;

    // The save's checks that need the screen: what it shows, the bearers' names of its editors, the postal code
    // through the address search, the characterisation frames (a refusal raises EAbort).
    TDocumentoParceiro::TEscolhas EscolhasGravacao() const;
    bool ConferePortadores() override;
    bool ConfereCep() override;
    void ConfereCaracterizacoes() override;
    // The save handed to the document; what it shows of the save.
    bool ExecutaGravacao();
    void MostraTipoPessoa() override;
    void MostraNomeUnido(bool pUnido) override;
    void TerminaGravacao() override;
    void ImprimeFichaGravada() override;
    void RespondeQuestionario(const std::string& pFilial, const std::string& pCodigo) override;

    bool TeclaFormulario(QKeyEvent* pEvento, QWidget* pControle);
    void MontaCabecalho();
    void MontaIdentificacao(QWidget* pPagina);
    void MontaEnderecos(QWidget* pPagina);
    void MontaDemaisPaginas();
    void LigaEventos();
    void MontaVeiculos(QWidget* pPagina);
    void MontaContatos(QWidget* pGrupo);
    // LeCliente's steps.
    bool AbreExistente(const std::string& pCodigo);
    void ContinuaExistente();
    void ConcluiLeitura();
    void AbreDoCliente(TDbDataSet& pDataSet);
    void MostraDividas();
    // Shows the combos of the customer row.
    void MostraCombos();
    void EditaCliente();
    std::string Filial() const;
    void PoeFilial(const std::string& pFilial);
    std::string Codigo() const;
    void TipoJuridico(int pTipo);
    void TipoFisico();
    void Mensagem(const std::string& pTexto, const std::string& pCaption, TTipoMensagem pTipo);

    bool FCarregando = false;
    // While saving, the address page follows the current address once, when the save is over, instead of at every
    // address the checks and the reload pass.
    bool FGravando = false, FEnderecoMudou = false;
    bool FAtivo = false;
    // The vehicle and contact grids take their column lines again whenever their dataset opens.
    TDataLink FLigaVeiculo, FLigaParentes;
    // What the screen follows on the shared data module ends with the screen.
    TDataLink FObservaLimites, FObservaDatas, FObservaTipoDocumento;
    static TDataLink ColunasAoAbrir(TDbGrid* pGrade, TDataSet& pDados);
    // Enter in a grid without an open editor moves to the next column; false on the last one.
    static bool ProximaColuna(TDbGrid& pGrade);
};

// The one partner screen of the program, created on the first call: through the main window's screen registry
// when the class is registered there.
TfrmParceiro& frmParceiro();
// Null while no partner screen was created.
TfrmParceiro* frmParceiroExistente();
// Registers the class with the screen registry when no other is registered.
void RegistraTelaParceiro();
