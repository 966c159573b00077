// The entry of the goods separation: the keys, the document buttons and their masks, the commands, the operator's
// identification and the counting.
#include "sales/followup/kvfsepme.h"

#include "platform/data/TField.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "sales/followup/KVFSelecaoImp.h"
#include "sales/foundation/GeraMD5.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/KVUUsuarios.h"
#include "sales/products/KVFETQPR.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

namespace {

// One-based position in the permission string the login query returns as PERMIS; IdentificaUsuario
// accepts the operator only when that character is S.
constexpr int kPermissaoSeparar = 83;
// In these masks the middle field 0 keeps the literals, such as the leading letter, the slash and
// the dash, out of the value, and the last field is the blank shown for an unfilled position.
constexpr const char* kMascaraNota = "!Nccc cc/999-999999;0;_";
constexpr const char* kMascaraPedido = "!Pccc c/99999999;0;_";
constexpr const char* kMascaraReposicao = "!Rccc 99999999;0;_";

// Quantities are doubles, so sums are rounded before they are compared: 0.1 + 0.2 equals 0.3 only
// after rounding. The counting code passes sums through here so that a filled row is recognised as
// filled.
double R4(double v) {
    return ArredondaValor(v, 4);
}

// Accepts digits with an optional leading minus; a plus sign, a decimal separator or a lone minus
// fails. The limit of nine characters, sign included, keeps std::stoi from overflowing an int.
// pValor is left untouched on failure.
bool Inteiro(const std::string& s, int& pValor) {
    const std::string t = Trim(s);
    if (t.empty() || t.size() > 9)
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if ((t[i] < '0' || t[i] > '9') && !(i == 0 && t[i] == '-' && t.size() > 1))
            return false;
    pValor = std::stoi(t);
    return true;
}

} // namespace

// Splits at the first X; x is looked for only when there is no X, and * only when there is
// neither. "3X789" gives quantity 3 and code 789, and "789" alone keeps the default quantity 1. In
// partial mode "F2X789" gives Falta and -2; outside it "F2" is not an integer, so the quantity is
// 0. EntradaProduto treats 0 as no usable quantity.
TEntradaProduto InterpretaEntrada(const std::string& pValor, bool pParcial) {
    TEntradaProduto e;
    size_t separador = pValor.find('X');
    if (separador == std::string::npos)
        separador = pValor.find('x');
    if (separador == std::string::npos)
        separador = pValor.find('*');
    if (separador == std::string::npos) {
        e.Codigo = pValor;
        return e;
    }
    e.Codigo = pValor.substr(separador + 1);
    int n = 0;
    if (pParcial && !pValor.empty() && pValor[0] == 'F') {
        e.Falta = true;
        e.Quantidade = Inteiro(pValor.substr(1, separador - 1), n) ? -n : 0;
    } else {
        e.Quantidade = Inteiro(pValor.substr(0, separador), n) ? n : 0;
    }
    return e;
}

// Works on copies of the rows only; RegistraContagemLinhas writes the changed ones back. Counting
// 8 over a row of 10 with 4 counted and 1 missing, then an empty row of 5, puts 5 in the first
// (count 9) and 3 in the second, and returns positions 0 and 1. A quantity of 0 changes nothing.
std::vector<size_t> RegistraContagem(std::vector<TLinhaContagem>& pLinhas, double pQuantidade, bool pFalta) {
    std::vector<size_t> alteradas;
    double resto = R4(pFalta ? -pQuantidade : pQuantidade);
    // A missing quantity ends up positive whichever sign it came with, so it always takes the
    // placing branch and is never taken back here.
    if (pFalta && resto < 0)
        resto = -resto;
    for (size_t i = 0; i < pLinhas.size() && R4(resto) != 0; ++i) {
        TLinhaContagem& l = pLinhas[i];
        const double contagem = l.Contagem.value_or(0);
        if (resto > 0) {
            // 1. place what fits in the row's room
            if (R4(contagem + l.QtdFal) >= R4(l.QtdIte))
                continue;
            // Counted and missing units share the row's room: with 10 ordered, 4 counted and 1
            // missing, 5 more fit, either as a count or as missing.
            const double espaco = R4(l.QtdIte - contagem - l.QtdFal);
            const double tomado = R4(resto) <= espaco ? R4(resto) : espaco;
            resto = R4(resto - tomado);
            if (pFalta)
                l.QtdFal = R4(l.QtdFal + tomado);
            else
                l.Contagem = R4(contagem + tomado);
        } else {
            // 2. take counted units back
            if (R4(contagem) <= 0)
                continue;
            // resto is negative here. Taking 5 back from rows counted 3 and 4 empties the first,
            // leaves resto at -2, and brings the second down to 2.
            if (R4(contagem) >= R4(-resto)) {
                l.Contagem = R4(contagem + resto);
                resto = 0;
            } else {
                l.Contagem = 0.0;
                resto = R4(resto + contagem);
            }
        }
        alteradas.push_back(i);
    }
    return alteradas;
}

// Brings the entry back to plain text: no mask, no content, no hidden characters. Aguarda and
// ModoSenha start from this state, and EntradaConfirmada ends in it.
void TfrmSeparacaoMer::LimpaEntrada() {
    ed_EntradaDado->SetEditMask("");
    ed_EntradaDado->clear();
    ed_EntradaDado->SetPasswordMode(false);
}

// Arms the entry for a document number; the next Enter then takes the number branch of
// EntradaConfirmada. The entry is cleared, so a number already typed is lost, and password mode
// ends. A pending number in pendenteValor_ is left alone.
void TfrmSeparacaoMer::Aguarda(TAguardando pModo) {
    LimpaEntrada();
    modoSenha_ = false;
    aguardando_ = pModo;
    conferenciaSalva_ = false;
    // Any mode other than Nota and Pedido gets the replenishment mask, so a new document mode
    // needs its own case here.
    ed_EntradaDado->SetEditMask(pModo == TAguardando::Nota     ? kMascaraNota
                                : pModo == TAguardando::Pedido ? kMascaraPedido
                                                               : kMascaraReposicao);
    bt_NF->setChecked(pModo == TAguardando::Nota);
    bt_Pedido->setChecked(pModo == TAguardando::Pedido);
    bt_Reposicao->setChecked(pModo == TAguardando::Reposicao);
    ed_EntradaDado->setFocus();
    ed_EntradaDado->setCursorPosition(0);
}

// aguardando_ goes back to Nada because EntradaConfirmada tests for a document number before it
// looks at modoSenha_; left armed, the password would be read as a number. pendenteModo_ is kept,
// so the password can resume the number that was waiting for it.
void TfrmSeparacaoMer::ModoSenha() {
    LimpaEntrada();
    ed_EntradaDado->SetPasswordMode(true);
    modoSenha_ = true;
    aguardando_ = TAguardando::Nada;
    conferenciaSalva_ = false;
    ed_EntradaDado->setFocus();
}

// Works as a toggle on estado_: the first call arms the cancellation (2) and asks for
// confirmation, the second disarms it. Nothing is cancelled here; that is left to bt_SalvaClick,
// reached with C or F12.
void TfrmSeparacaoMer::bt_CancelaClick() {
    if (!carregado_) {
        bt_Cancela->setChecked(false);
        return Recusa("Primeiro informe a NF/Pedido!");
    }
    if (estado_ == 2) {
        bt_Cancela->setChecked(false);
        bt_Recontagem->setEnabled(true);
        estado_ = 0;
        gd_ItemVolumeRowChanged(GradeAtual());
        return;
    }
    // Set explicitly because the method is also called from F4 and the A command, where no click
    // has toggled the button. EntradaConfirmada relies on this checked state to restrict what it
    // accepts.
    bt_Cancela->setChecked(true);
    bt_Recontagem->setEnabled(false);
    estado_ = 2;
    Recusa("Confirma cancelar esta separação?");
}

void TfrmSeparacaoMer::CarregaAguardado() {
    // an earlier alert does not outlive the load: the panel shows only what the load says
    ExibeMensagemPainel("", "", false);
    // Falls through to the replenishment order for every other mode, so it may be called only
    // while one of the three document modes is armed.
    if (aguardando_ == TAguardando::Nota)
        AbreNota();
    else if (aguardando_ == TAguardando::Pedido)
        AbrePedido();
    else
        AbreReposicao();
}

// Enter in the entry, steps 1 to 6.
void TfrmSeparacaoMer::EntradaConfirmada() {
    const std::string valor = Trim(ValorEntrada());
    // Taken before anything clears the entry: valor, trimmed, is what the commands and products
    // are matched against, while bruto is what a pending number is kept as.
    const std::string bruto = ed_EntradaDado->Value();
    // 1. a cancellation waits: only its answers, a badge or a password
    if (bt_Cancela->isChecked()) {
        const bool resposta = valor == "C" || valor == "A" || valor == "D" || StartsStr("U", valor) ||
                              StartsStr("S", valor) || modoSenha_;
        if (!resposta) {
            LimpaEntrada();
            return;
        }
    }
    // 2.
    if (carregado_)
        gd_ItemVolumeRowChanged(GradeAtual());
    const bool numero =
        aguardando_ == TAguardando::Nota || aguardando_ == TAguardando::Pedido || aguardando_ == TAguardando::Reposicao;
    if (numero) {
        // 3. a document number
        if (!DocumentoAberto()) {
            Recusa("Pedido não está aberto.");
        } else {
            // Stored before the identification, which may fail for lack of a badge or password.
            // The operator can then read the badge, press F11 and type the password, and the
            // number is entered again without retyping.
            pendenteValor_ = bruto;
            pendenteModo_ = aguardando_;
            if (IdentificaUsuario())
                CarregaAguardado();
        }
    } else {
        // 4. the commands
        bool tratado = false;
        Comando(valor, tratado);
        if (!tratado) {
            // 5. a password, or a product
            if (modoSenha_ && !valor.empty()) {
                // The text is kept as typed, not the trimmed valor: IdentificaUsuario passes it
                // unchanged to CodificaSenha and trims it only for the digest.
                operadorSenha_ = ed_EntradaDado->text().toStdString();
                modoSenha_ = false;
                if (pendenteModo_ != TAguardando::Nada) {
                    // the pending number again, as typed
                    const std::string pendente = pendenteValor_;
                    Aguarda(pendenteModo_);
                    // The stored value already has the mask literals removed, so it goes in
                    // without the mask that Aguarda has just set.
                    ed_EntradaDado->SetEditMask("");
                    ed_EntradaDado->setText(QString::fromStdString(pendente));
                    aguardando_ = pendenteModo_;
                    // Recurses one level at most: aguardando_ is now a document mode, so the
                    // nested call takes the number branch and cannot come back to the password
                    // step. It also does its own clearing, hence the return.
                    EntradaConfirmada();
                    return;
                }
            } else if (!carregado_) {
                Recusa("Informe o número da NF/Pedido!");
            } else {
                // State 3 gives way to a new product entry. In any state other than 0 or 3 the
                // entry is dropped without a message.
                if (estado_ == 3)
                    estado_ = 0;
                if (estado_ == 0)
                    EntradaProduto(valor);
            }
        }
    }
    // 6.
    LimpaEntrada();
    // One Enter ends the wait, whether the document loaded or not, so the next one is read as a
    // command or product. A number that failed the identification survives only in pendenteValor_
    // and pendenteModo_.
    modoSenha_ = false;
    aguardando_ = TAguardando::Nada;
    for (QToolButton* b : {bt_NF, bt_Pedido, bt_Reposicao})
        b->setChecked(false);
}

void TfrmSeparacaoMer::Comando(const std::string& pValor, bool& pTratado) {
    pTratado = true;
    if (pValor == "C") {
        if (bt_Salva->isEnabled())
            bt_SalvaClick();
    } else if (pValor == "D") {
    } else if (pValor == "A") {
        if (bt_Cancela->isEnabled() && (estado_ == 0 || estado_ == 2))
            bt_CancelaClick();
    } else if (pValor == "R") {
        // R only arms or disarms the recount; the rows are cleared when the next product is
        // entered with the button checked.
        if (estado_ == 0 && bt_Recontagem->isChecked())
            bt_Recontagem->setChecked(false);
        else if (carregado_)
            bt_Recontagem->setChecked(true);
        else
            Recusa("Informe o número da NF/Pedido!");
    } else if (pValor == "I" && etiquetas_) {
        if (estado_ == 0) {
            escolheImpressora_ = !escolheImpressora_;
            bt_imprime->setChecked(escolheImpressora_);
        }
    } else if (StartsStr("U", pValor) && !modoSenha_) {
        // an operator badge
        operadorCodigo_ = pValor.substr(1);
        TDbDataSet& u = dm_.qr_NomeUsu;
        u.Close();
        u.ParamByName("CODEXT").SetAsString(operadorCodigo_);
        u.Open();
        operadorFilial_ = u.Eof() ? std::string() : u.FieldByName("FILUSU").AsString();
        operadorCodigoUsu_ = u.Eof() ? std::string() : u.FieldByName("CODUSU").AsString();
        // Read before Close, while the query still has its result. The branch and user code
        // fetched above are needed by IdentificaUsuario, because CodificaSenha takes both.
        const bool achou = !u.Eof();
        u.Close();
        if (!achou)
            Recusa("Usuário não encontrado!");
        else
            IdentificaUsuario();
    } else {
        pTratado = false;
    }
}

// Checks the stored badge and password again on each call and drops the earlier permissions first,
// so a failed check leaves none from the previous operator. An operator who is found but lacks the
// permission is refused with his own permission string already loaded.
bool TfrmSeparacaoMer::IdentificaUsuario() {
    // 1.
    operadorPermissoes_.clear();
    std::string mensagem;
    if (Trim(operadorCodigo_).empty())
        mensagem = "Informe o usuário!";
    else if (Trim(operadorSenha_).empty())
        mensagem = "Informe a senha!";
    if (mensagem.empty()) {
        // 2.-3. both numeric codes and the digest, each a bound value
        TDbQuery q(&dm_.Conexao());
        // Either stored form of the password is enough: the pair SENHA1 and SENHA2, or the digest
        // CSENHA. A user matching both comes back twice, and only the first row is read.
        q.SQL().SetText("SELECT FILUSU, CODUSU, PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS FROM KV_USU"
                        " WHERE CODEXT = :CODEXT AND SENHA1 = :SENHA1 AND SENHA2 = :SENHA2"
                        " UNION ALL"
                        " SELECT FILUSU, CODUSU, PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS FROM KV_USU"
                        " WHERE CODEXT = :CODEXT AND CSENHA = :CSENHA");
        q.ParamByName("CODEXT").SetAsString(operadorCodigo_);
        q.ParamByName("SENHA1").SetAsString(CodificaSenha(operadorFilial_, operadorCodigoUsu_, 1, operadorSenha_));
        q.ParamByName("SENHA2").SetAsString(CodificaSenha(operadorFilial_, operadorCodigoUsu_, 2, operadorSenha_));
        q.ParamByName("CSENHA").SetAsString(MD5ParaHexa(GeraMD5(Trim(operadorSenha_))));
        q.Open();
        // 4.
        if (q.Eof()) {
            mensagem = "Supervisor ou senha não conferem!";
        } else {
            operadorFilial_ = q.FieldByName("FILUSU").AsString();
            operadorCodigoUsu_ = q.FieldByName("CODUSU").AsString();
            operadorPermissoes_ = q.FieldByName("PERMIS").AsString();
            // Copy counts from 1 and yields an empty string past the end, so a permission string
            // shorter than the position is refused as well.
            if (Copy(operadorPermissoes_, kPermissaoSeparar, 1) != "S")
                mensagem = "Usuário não tem permissão!";
        }
    }
    // 5.
    if (!mensagem.empty()) {
        Recusa(mensagem);
        return false;
    }
    return true;
}

// Turns a code into the product's reference, or an empty string when the query finds none. The
// query is closed again so that the next call opens it with its own parameter.
std::string TfrmSeparacaoMer::ObtemReferencia(const std::string& pCodigo) {
    TDbQuery& q = dm_.qr_Referencia;
    q.ParamByName("CODIGO").SetAsString(pCodigo);
    q.Open();
    std::string referencia = q.Eof() ? std::string() : q.FieldByName("REFPRO").AsString();
    q.Close();
    return referencia;
}

// Searches in three passes: the code as a reference on a row still open, the reference looked up
// from the code on an open row, then the code as a reference on any row. The last pass lets units
// be taken back from a row already complete. Success leaves the cursor on the row and sets
// referencia_; failure keeps the old referencia_ but still moves the cursor.
bool TfrmSeparacaoMer::LocalizaProduto(const std::string& pCodigo) {
    TDbDataSet& l = Linhas();
    if (!l.Active() || l.IsEmpty() || pCodigo.empty())
        return false;
    const std::string busca = CampoBusca();
    auto acha = [&](const std::string& pRef, bool pAberta) {
        for (l.First(); !l.Eof(); l.Next())
            if (UpperCase(l.FieldByName("REFPRO").AsString()) == UpperCase(pRef) &&
                (!pAberta || l.FieldByName(busca).AsString() == "T"))
                return true;
        return false;
    };
    bool achou = acha(pCodigo, true);
    if (!achou) {
        const std::string ref = ObtemReferencia(pCodigo);
        achou = !ref.empty() && acha(ref, true);
    }
    if (!achou)
        achou = acha(pCodigo, false);
    if (achou)
        referencia_ = l.FieldByName("REFPRO").AsString();
    return achou;
}

// Sums ordered minus counted minus missing over the reference's rows: 10 with 4 and 1, plus 5 with
// nothing, leaves 10. It sees only rows the filter lets through, and puts the cursor back
// afterwards.
double TfrmSeparacaoMer::QuantidadeRestante(const std::string& pReferencia) {
    TDbDataSet& l = Linhas();
    const std::string campo = CampoContagem();
    double resto = 0;
    const TBookmark marca = l.GetBookmark();
    for (l.First(); !l.Eof(); l.Next())
        if (UpperCase(l.FieldByName("REFPRO").AsString()) == UpperCase(pReferencia))
            resto +=
                l.FieldByName("QTDITE").AsFloat() - l.FieldByName(campo).AsFloat() - l.FieldByName("QTDFAL").AsFloat();
    l.GotoBookmark(marca);
    return R4(resto);
}

namespace {

// Lifts the read-only flag so that the fields can be assigned after Edit. The flags are not put
// back here.
void Editavel(TDataSet& d, std::initializer_list<const char*> pCampos) {
    for (const char* c : pCampos)
        d.FieldByName(c).SetReadOnly(false);
}

} // namespace

// Reads the reference's rows into plain structures, lets RegistraContagem spread the quantity,
// then posts only the rows it reports as changed. The count column depends on the mode, CONTEM or
// CONFERIDO.
void TfrmSeparacaoMer::RegistraContagemLinhas(const std::string& pReferencia, double pQuantidade, bool pFalta) {
    TDbDataSet& l = Linhas();
    const std::string campo = CampoContagem(), busca = CampoBusca();
    const TBookmark marca = l.GetBookmark();
    l.DisableControls();
    // Off until the end: completed rows must be visible for units to be taken back, and a row
    // whose search flag turns to F while being posted must not drop out of the set.
    l.SetFiltered(false);
    // the rows of the reference in the grid's sequence
    std::vector<TBookmark> posicoes;
    // Filled in step with posicoes, so a position returned by RegistraContagem indexes both
    // vectors.
    std::vector<TLinhaContagem> linhas;
    for (l.First(); !l.Eof(); l.Next()) {
        if (UpperCase(l.FieldByName("REFPRO").AsString()) != UpperCase(pReferencia))
            continue;
        posicoes.push_back(l.GetBookmark());
        TField& c = l.FieldByName(campo);
        linhas.push_back({l.FieldByName("QTDITE").AsFloat(),
                          c.IsNull() ? std::nullopt : std::optional<double>(c.AsFloat()),
                          l.FieldByName("QTDFAL").AsFloat()});
    }
    for (size_t i : RegistraContagem(linhas, pQuantidade, pFalta)) {
        l.GotoBookmark(posicoes[i]);
        Editavel(l, {campo.c_str(), "QTDFAL", "VLRSEP", busca.c_str()});
        const TLinhaContagem& n = linhas[i];
        const double contagem = n.Contagem.value_or(0);
        l.Edit();
        // A count back at zero is stored as NULL, the form an uncounted row has.
        if (contagem == 0)
            l.FieldByName(campo).Clear();
        else
            l.FieldByName(campo).SetAsFloat(contagem);
        // Must follow the assignment of the count, since VLRSEP below reads CONTEM back from the
        // row. With VLRITE 2.50, CONTEM 4 and 1 missing it becomes 12.50. In checking mode CONTEM
        // is still the separator's count, not the one just made.
        l.FieldByName("QTDFAL").SetAsFloat(n.QtdFal);
        // 3.
        l.FieldByName("VLRSEP").SetAsFloat(l.FieldByName("VLRITE").AsFloat() *
                                           (l.FieldByName("CONTEM").AsFloat() + n.QtdFal));
        // T keeps the row open: 10 ordered with 9 counted and 1 missing gives F, with 8 counted T.
        l.FieldByName(busca).SetAsString(R4(n.QtdIte) != R4(contagem + n.QtdFal) ? "T" : "F");
        l.Post();
        GravaItem(l.FieldByName("FILVOL").AsString(), l.FieldByName("SEQUEN").AsString(), contagem);
    }
    // 4.
    l.GotoBookmark(marca);
    l.EnableControls();
    AplicaFiltro();
}

// Clears count and missing quantity on all rows of the reference, reopens them for the search and
// queues a zero for each. EntradaProduto calls it before a recount is registered.
void TfrmSeparacaoMer::ZeraContagem(const std::string& pReferencia) {
    TDbDataSet& l = Linhas();
    const std::string campo = CampoContagem(), busca = CampoBusca();
    const TBookmark marca = l.GetBookmark();
    l.DisableControls();
    l.SetFiltered(false);
    for (l.First(); !l.Eof(); l.Next()) {
        const std::string ref = UpperCase(l.FieldByName("REFPRO").AsString());
        if (ref != UpperCase(pReferencia))
            continue;
        Editavel(l, {campo.c_str(), "QTDFAL", "VLRSEP", busca.c_str()});
        l.Edit();
        l.FieldByName(campo).Clear();
        l.FieldByName("QTDFAL").SetAsFloat(0);
        l.FieldByName(busca).SetAsString("T");
        // In checking mode the separator's CONTEM is not touched here, so the separated value is
        // left as well.
        if (!conferencia_)
            l.FieldByName("VLRSEP").Clear();
        l.Post();
        GravaItem(l.FieldByName("FILVOL").AsString(), l.FieldByName("SEQUEN").AsString(), 0);
    }
    l.GotoBookmark(marca);
    l.EnableControls();
    AplicaFiltro();
}

// A product entry, steps 1 to 6.
void TfrmSeparacaoMer::ImprimeEtiquetasContagem(const std::string& pReferencia, double pQuantidade) {
    // the choice is disarmed however the print ends
    struct TDesarma {
        TfrmSeparacaoMer& tela;
        ~TDesarma() {
            tela.escolheImpressora_ = false;
            tela.bt_imprime->setChecked(false);
        }
    } desarma{*this};
    if (escolheImpressora_) {
        TfrmSelecaoImp escolha(this);
        ShowModalDialog(escolha);
    }
    // a screen of its own, freed here: the application's label screen is not touched
    TfrmEtiquetasProd etiquetas;
    // The cast loses nothing: the quantity comes from Inteiro, so it is whole and fits an int.
    etiquetas.ImprimeEtiquetaReferencia(pReferencia, formatoEtiqueta_, static_cast<int>(pQuantidade));
}

// Takes one of two ways. A usable quantity with a product found is counted; otherwise the entry is
// either refused or, with quantity 0 and the recount armed, clears the product's count.
void TfrmSeparacaoMer::EntradaProduto(const std::string& pValor) {
    // 1.
    const TEntradaProduto e = InterpretaEntrada(pValor, parcial_);
    TDbDataSet& l = Linhas();
    // LocalizaProduto has to see completed rows too. Each way out ends with AplicaFiltro, which a
    // new return must also call.
    l.SetFiltered(false);
    // 2.
    bool achou = e.Quantidade != 0 && LocalizaProduto(e.Codigo);
    if (achou) {
        // 3.
        std::string mensagem;
        // Clearing comes before the remaining quantity is measured, so the old count does not use
        // up the room: with 5 counted, an armed recount and "3X789" end at 3, not 8.
        if (bt_Recontagem->isChecked()) {
            ZeraContagem(referencia_);
            bt_Recontagem->setChecked(false);
        }
        const double quantidade = e.Falta ? -e.Quantidade : e.Quantidade;
        // Only partial mode refuses an excess. With 4 remaining and 6 entered it counts nothing
        // and shows the alert; in the other mode 4 are placed and RegistraContagem drops the other
        // 2.
        if (parcial_ && quantidade > 0 && QuantidadeRestante(referencia_) < R4(quantidade)) {
            mensagem = "A contagem ultrapassou a quantidade!";
            l.Cancel();
        } else {
            RegistraContagemLinhas(referencia_, quantidade, e.Falta);
        }
        gd_ItemVolumeRowChanged(nullptr);
        if (!mensagem.empty())
            Recusa(mensagem);
        // 5. the labels of what was counted
        if (etiquetas_ && quantidade > 0 && mensagem.empty() && !referencia_.empty())
            ImprimeEtiquetasContagem(referencia_, quantidade);
        // 6. the checker counts without the separator's count
        if (conferencia_)
            OcultaColuna("CONTEM");
        AplicaFiltro();
        return;
    }
    // 4.
    l.First();
    // Searched again because a quantity of 0 skipped the first search. A product found here
    // therefore means that the quantity was the problem.
    achou = LocalizaProduto(e.Codigo);
    if (!achou) {
        Recusa("Produto não consta na NF/Pedido!");
        ExibeMensagem("Produto não consta na NF/Pedido!", "Aviso", TTipoMensagem::Aviso);
        AplicaFiltro();
        return;
    }
    // Quantity 0 is valid only with the recount armed: "0X789" then empties the product's rows
    // without counting anything.
    if (!bt_Recontagem->isChecked()) {
        Recusa("Quantidade inválida!");
        AplicaFiltro();
        return;
    }
    const std::string ref = UpperCase(ObtemReferencia(e.Codigo));
    const std::string campo = CampoContagem(), busca = CampoBusca();
    const TBookmark marca = l.GetBookmark();
    l.DisableControls();
    for (l.First(); !l.Eof(); l.Next()) {
        const std::string r = UpperCase(l.FieldByName("REFPRO").AsString());
        // The entry may be the reference itself or another code of the product, so a row matches
        // on either.
        if (r != ref && r != UpperCase(e.Codigo))
            continue;
        Editavel(l, {campo.c_str(), "QTDFAL", "VLRSEP", busca.c_str()});
        l.Edit();
        l.FieldByName(campo).Clear();
        l.FieldByName("QTDFAL").SetAsFloat(0);
        l.FieldByName("VLRSEP").Clear();
        l.FieldByName(busca).SetAsString("T");
        l.Post();
        GravaItem(l.FieldByName("FILVOL").AsString(), l.FieldByName("SEQUEN").AsString(), 0);
    }
    l.GotoBookmark(marca);
    l.EnableControls();
    // The recount serves a single entry; left checked, the next product would be cleared too.
    bt_Recontagem->setChecked(false);
    AplicaFiltro();
}

// The keys of the form, seen before its controls; pending count writes run first.
bool TfrmSeparacaoMer::TeclaTratada(QObject* pObjeto, QKeyEvent* pTecla) {
    // GravaItem leaves its writes to the event loop, so they are run before a key such as F12
    // closes the separation. Other waiting events run here as well, so the screen's state may
    // change before the key is handled.
    QCoreApplication::processEvents();
    // Returns true even when the button is disabled, so the key is consumed and does not reach the
    // focused control.
    auto aciona = [](QToolButton* b, const std::function<void()>& pAcao) {
        if (b->isEnabled())
            RunGuarded(pAcao);
        return true;
    };
    switch (pTecla->key()) {
    case Qt::Key_F12:
        return aciona(bt_Salva, [this] { bt_SalvaClick(); });
    case Qt::Key_F3:
        return aciona(bt_Recontagem, [this] { bt_Recontagem->toggle(); });
    case Qt::Key_F4:
        return aciona(bt_Cancela, [this] { bt_CancelaClick(); });
    case Qt::Key_F1:
        MostraLegenda();
        return true;
    case Qt::Key_F5:
        // F5 belongs to checking and F10 to separation; in the other mode the key is consumed
        // without effect.
        if (conferencia_)
            aciona(tbConferir, [this] { tbConferirClick(); });
        return true;
    case Qt::Key_F10:
        if (!conferencia_)
            btFiltrar->toggle();
        return true;
    case Qt::Key_F11:
        ModoSenha();
        return true;
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F9: {
        const TAguardando modo = pTecla->key() == Qt::Key_F7   ? TAguardando::Nota
                                 : pTecla->key() == Qt::Key_F8 ? TAguardando::Pedido
                                                               : TAguardando::Reposicao;
        // F9 expects T before the number, not the R shown in its mask.
        const char inicial = modo == TAguardando::Nota ? 'N' : modo == TAguardando::Pedido ? 'P' : 'T';
        const std::string valor = Trim(ValorEntrada());
        // "N123" followed by F7 enters 123 as an invoice number at once. A letter alone, or a key
        // pressed with the focus elsewhere, only arms the entry.
        if (pObjeto == ed_EntradaDado && Length(valor) > 1 && valor[0] == inicial) {
            // the number typed with its letter: loaded at once
            ed_EntradaDado->SetEditMask("");
            ed_EntradaDado->setText(QString::fromStdString(valor.substr(1)));
            // Set directly rather than through Aguarda, which would clear the number just put in
            // the entry.
            aguardando_ = modo;
            RunGuarded([this] { EntradaConfirmada(); });
            return true;
        }
        QToolButton* b = modo == TAguardando::Nota ? bt_NF : modo == TAguardando::Pedido ? bt_Pedido : bt_Reposicao;
        if (b->isEnabled())
            Aguarda(modo);
        return true;
    }
    case Qt::Key_Escape:
        // closing frees the screen: not inside its own key handler
        QTimer::singleShot(0, parentWidget() ? parentWidget() : this,
                           [w = parentWidget() ? parentWidget() : this] { w->close(); });
        return true;
    default:
        break;
    }
    // a key typed elsewhere goes to the entry, in upper case
    if (pObjeto != ed_EntradaDado && !pTecla->text().isEmpty() && pTecla->text().at(0).isPrint() &&
        ed_EntradaDado->isEnabled()) {
        // Upper case matters because the commands, the badge prefix and the F of a missing
        // quantity are compared that way. The key is consumed, so the control that had the focus
        // does not act on it as well.
        ed_EntradaDado->setFocus();
        ed_EntradaDado->insert(pTecla->text().toUpper());
        return true;
    }
    // Keys typed in the entry itself come through here unchanged and go on to the control.
    return false;
}
