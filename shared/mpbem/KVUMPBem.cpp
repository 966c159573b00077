/*
 * Groups the units of fiscal items into benefit sets, each with a price ceiling. Add filters an
 * item by NCM code, date and PPB flag and splits it into pieces, one list per kind of hardware.
 * Calcular then runs the incisos in a fixed order; each set formed takes its pieces out of the
 * lists, so an earlier inciso decides what a later one can still use. RegistraConjunto merges
 * equal sets by their key. Ceilings come from table rows in tpConnDB mode and from constants
 * otherwise.
 */
#include "shared/mpbem/KVUMPBem.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/db/KVUFabricaConexaoUni.h"
#include "shared/db/KVUHelperConexaoUni.h"

#include <algorithm>

namespace {

const TDateTime InicioPPB = EncodeDate(2013, 4, 9);
const TDateTime InicioNotebookCPU = EncodeDate(2005, 12, 6);
const TDateTime InicioTabletModem = EncodeDate(2012, 4, 3);
const TDateTime FimBeneficio = EncodeDate(2016, 1, 1);

constexpr int NcmAllInOne = 84714900;

// Incisos in the order Calcular forms them.
enum Inciso { I = 1, II, III, IV, V, VI, VII, VIII };
const char* const Romanos[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII"};
// Position 0 is a filler, so an Inciso value indexes both arrays directly: TetosSemDB[IV] is 2100
// and TetosSemDB[V] is 200.
constexpr double TetosSemDB[] = {0, 2000, 4000, 4000, 2100, 200, 2500, 1500, 150};

bool DentroDoPrazo(const THardware& p) {
    // The end day itself is outside: a piece dated 31 December 2015 still counts, one dated 1
    // January 2016 does not.
    return p.Data < FimBeneficio;
}

// From a day counts from its start; after a day means later than its start.
bool PPBQuandoExigido(const TItemFiscal& item) {
    // The very start of 9 April 2013 passes without the flag; any later moment needs it.
    return item.Data <= InicioPPB || item.PPB;
}

bool Em(int ncm, std::initializer_list<int> codigos) {
    return std::find(codigos.begin(), codigos.end(), ncm) != codigos.end();
}

// A keyboard or mouse goes with a CPU when both come from the same CPU-keyboard-mouse item, or neither does.
bool CombinaComCPU(const THardware& cpu, const THardware& peca) {
    bool cpuKit = cpu.QualConjuntoPertence() == TEmConjunto::ecCPUTecladoMouse;
    bool pecaKit = peca.QualConjuntoPertence() == TEmConjunto::ecCPUTecladoMouse;
    // Item addresses are compared, not codes. Any unit of the same item will do, but a keyboard
    // from another kit is refused even when both items carry the same code.
    if (cpuKit && pecaKit)
        return &cpu.ItemPai() == &peca.ItemPai();
    return !cpuKit && !pecaKit;
}

// An all-in-one's monitor and CPU go only with each other, within the same item. A CPU from a
// CPU-keyboard-mouse item counts as not all-in-one here, so it may take a loose monitor.
bool CombinaComMonitor(const THardware& monitor, const THardware& cpu) {
    bool monAio = monitor.QualConjuntoPertence() == TEmConjunto::ecAllInOne;
    bool cpuAio = cpu.QualConjuntoPertence() == TEmConjunto::ecAllInOne;
    if (monAio && cpuAio)
        return &monitor.ItemPai() == &cpu.ItemPai();
    return !monAio && !cpuAio;
}

// Only the pointer moves, so references to the piece stay valid, while the pieces after pos shift
// down by one. Callers must not advance pos after a removal.
std::unique_ptr<THardware> Retira(THardwareList& lista, size_t pos) {
    auto peca = std::move(lista[pos]);
    lista.erase(lista.begin() + static_cast<std::ptrdiff_t>(pos));
    return peca;
}

struct TrioCPU {
    size_t teclado, mouse;
};

// First keyboard and mouse that go with the CPU and keep the sum within the ceiling.
bool AchaTecladoMouse(const THardware& cpu, double base, const THardwareList& teclados, const THardwareList& mouses,
                      double teto, TrioCPU& achado) {
    // A keyboard that fits may still leave no room for a mouse, so the search goes on with the
    // next one. With a ceiling of 2100, a CPU of 1800, keyboards of 250 and 100 and a mouse of 80,
    // the first keyboard reaches 2130 and fails, and the second gives 1980 and is taken.
    for (size_t t = 0; t < teclados.size(); ++t) {
        const auto& teclado = *teclados[t];
        if (!CombinaComCPU(cpu, teclado) || base + teclado.ValorUnitario > teto)
            continue;
        for (size_t m = 0; m < mouses.size(); ++m) {
            const auto& mouse = *mouses[m];
            if (CombinaComCPU(cpu, mouse) && base + teclado.ValorUnitario + mouse.ValorUnitario <= teto) {
                achado = {t, m};
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Members are initialised in declaration order, so FItemPai has to be declared after PPB and Data:
// moving item leaves it empty.
THardware::THardware(std::shared_ptr<TItemFiscal> item, double valorUnitario)
    : ValorUnitario(valorUnitario), PPB(item->PPB), Data(item->Data), FItemPai(std::move(item)) {}

TEmConjunto THardware::QualConjuntoPertence() const {
    // Only this code stands for several pieces sold as one; for any other code TipoMPB has no
    // bearing on the answer.
    if (FItemPai->CodigoNCM != NcmAllInOne)
        return TEmConjunto::ecAvulso;
    return FItemPai->TipoMPB == TTipoMpb::tpConjuntoCPUTecladoMouse ? TEmConjunto::ecCPUTecladoMouse
                                                                    : TEmConjunto::ecAllInOne;
}

double TConjunto::SomaPecas() const {
    double soma = 0;
    for (const auto& p : FPecas)
        soma += p->ValorUnitario;
    return soma;
}

TMPBem::TMPBem() = default;
TMPBem::~TMPBem() = default;

TMPBem::TMPBem(TDbConnection& conexao) {
    CarregaIncisos(conexao);
}

TMPBem::TMPBem(const std::string& pServidor, const std::string& pDataBase, const std::string& pServerType,
               const std::string& pUserName, const std::string& pPassword) {
    // Without a server name no connection is made and no ceilings are loaded.
    if (pServidor.empty())
        return;
    FDB = TFabricaConexaoUni::GetNewConexao(pServidor, pDataBase, pServerType, pUserName, pPassword);
    THelperConexaoUni::Conecta(*FDB);
    CarregaIncisos(*FDB);
}

// KV_FUN is asked first whether TD_MPB is listed. If it is not, the object falls back to the
// constant ceilings without an error; if it is, a failure while reading the rows is reported as a
// single exception that names the minimum version.
void TMPBem::CarregaIncisos(TDbConnection& conexao) {
    TDbQuery q(&conexao);
    q.SQL().Add(" SELECT COUNT(*) AS EXISTE FROM KV_FUN ");
    q.SQL().Add("  WHERE NOMFUN = CAST(TRIM('TD_MPB') AS CHAR(10))");
    q.Open();
    const bool existe = q.FieldByName("EXISTE").AsInteger() > 0;
    q.Close();
    if (!existe) {
        FTipoConn = TTipoConn::tpSemDB;
        return;
    }
    FTipoConn = TTipoConn::tpConnDB;
    try {
        q.SQL().Clear();
        q.SQL().Add("SELECT * FROM TD_MPB");
        q.Open();
        for (; !q.Eof(); q.Next()) {
            TInciso inc;
            inc.CODTAB = q.FieldByName("CODTAB").AsInteger();
            inc.DESMPB = q.FieldByName("DESMPB").AsString();
            inc.VLRMAX = q.FieldByName("VLRMAX").AsFloat();
            inc.MPBATI = q.FieldByName("MPBATI").AsString() == "T";
            FIncisoList.push_back(std::move(inc));
        }
    } catch (const std::exception&) {
        throw Exception(
            "Não foi possível fazer conexão com o banco de dados!\r\nVersão mínima para uso desta DLL é 5.0I.");
    }
}

void TMPBem::AddNew(int pCodigoNCM, double pValorUnitario, int pQuantidade, const std::string& pDescricao,
                    const std::string& pCodigo, TDateTime pData, const std::string& pTipMPB, bool pPPB) {
    auto item = std::make_shared<TItemFiscal>();
    item->CodigoNCM = pCodigoNCM;
    item->ValorUnitario = pValorUnitario;
    item->Quantidade = pQuantidade;
    item->Descricao = pDescricao;
    item->Codigo = pCodigo;
    item->Data = pData;
    item->PPB = pPPB;
    // Only the first letter counts and it must be upper case: "T" and "Tablet" give the same type,
    // while "t" and empty text fall to tpMpbGeral.
    switch (pTipMPB.empty() ? '\0' : pTipMPB[0]) {
    case 'C':
        item->TipoMPB = TTipoMpb::tpConjuntoCPUTecladoMouse;
        break;
    case 'R':
        item->TipoMPB = TTipoMpb::tpRoteador;
        break;
    case 'S':
        item->TipoMPB = TTipoMpb::tpSmartPhone;
        break;
    case 'T':
        item->TipoMPB = TTipoMpb::tpTablet;
        break;
    default:
        item->TipoMPB = TTipoMpb::tpMpbGeral;
    }
    Add(std::move(item));
}

// The first branch that matches decides the kind, leaving either a list pointer or allInOne set.
// An item that matches none is dropped and does not reach FItemListResult either. Modems need a
// date but no PPB flag; monitors, keyboards and mice are admitted by code alone.
void TMPBem::Add(std::shared_ptr<TItemFiscal> pItemFiscal) {
    if (!pItemFiscal)
        return;
    const TItemFiscal& it = *pItemFiscal;
    const int ncm = it.CodigoNCM;
    const bool ppbExigido = PPBQuandoExigido(it);

    THardwareList* lista = nullptr;
    auto admite = [&](THardwareList& l) { lista = &l; };
    bool allInOne = false;

    if (Em(ncm, {85176241, 85176277}) && it.Data >= InicioPPB && it.PPB && it.TipoMPB == TTipoMpb::tpRoteador)
        admite(FListaRoteador);
    else if (ncm == 85171231 && it.Data >= InicioPPB && it.PPB && it.TipoMPB == TTipoMpb::tpSmartPhone)
        admite(FListaSmartphone);
    else if (Em(ncm, {84713012, 84713019, 84713090}) && it.Data >= InicioNotebookCPU && ppbExigido)
        admite(FListaNotebook);
    else if (ncm >= 84714100 && ncm <= 84714199 && it.Data >= InicioTabletModem && it.PPB)
        admite(FListaTablet);
    else if (Em(ncm, {85176255, 85176262, 85176272}) && it.Data >= InicioTabletModem)
        admite(FListaModem);
    else if ((ncm >= 84716070 && ncm <= 84716079) || Em(ncm, {85284110, 85284120, 85284910, 85284921, 85284929,
                                                              85285110, 85285120, 85285910, 85285920, 85287200}))
        admite(FListaMonitor);
    else if (ncm == 84715010 && it.Data >= InicioNotebookCPU && ppbExigido)
        admite(FListaCPU);
    else if (ncm == 84716052)
        admite(FListaTeclado);
    else if (ncm == 84716053)
        admite(FListaMouse);
    else if (ncm == NcmAllInOne && it.Data >= InicioNotebookCPU && ppbExigido)
        allInOne = true;
    else
        return;

    // Listed once whatever its quantity, so an item with quantity 0 appears here but yields no
    // pieces.
    FItemListResult.push_back(pItemFiscal);
    // A quantity of 3 makes three pieces that share one item, so each unit can end up in a
    // different set.
    for (int u = 0; u < it.Quantidade; ++u) {
        if (!allInOne) {
            std::unique_ptr<THardware> peca;
            if (lista == &FListaRoteador)
                peca = std::make_unique<TRoteador>(pItemFiscal, it.ValorUnitario);
            else if (lista == &FListaSmartphone)
                peca = std::make_unique<TSmartphone>(pItemFiscal, it.ValorUnitario);
            else if (lista == &FListaNotebook)
                peca = std::make_unique<TNotebook>(pItemFiscal, it.ValorUnitario);
            else if (lista == &FListaTablet)
                peca = std::make_unique<TTablet>(pItemFiscal, it.ValorUnitario);
            else if (lista == &FListaModem)
                peca = std::make_unique<TModem>(pItemFiscal, it.ValorUnitario);
            else if (lista == &FListaMonitor)
                peca = std::make_unique<TMonitor>(pItemFiscal, it.ValorUnitario);
            else if (lista == &FListaCPU)
                peca = std::make_unique<TCPU>(pItemFiscal, it.ValorUnitario);
            else if (lista == &FListaTeclado)
                peca = std::make_unique<TTeclado>(pItemFiscal, it.ValorUnitario);
            else
                peca = std::make_unique<TMouse>(pItemFiscal, it.ValorUnitario);
            lista->push_back(std::move(peca));
        } else if (it.TipoMPB == TTipoMpb::tpConjuntoCPUTecladoMouse) {
            // The CPU carries the whole price and the other pieces cost 0, so a kit of 1500 adds
            // exactly 1500 to a set's sum. The all-in-one below does the same with its monitor.
            FListaCPU.push_back(std::make_unique<TCPU>(pItemFiscal, it.ValorUnitario));
            FListaTeclado.push_back(std::make_unique<TTeclado>(pItemFiscal, 0));
            FListaMouse.push_back(std::make_unique<TMouse>(pItemFiscal, 0));
        } else {
            FListaCPU.push_back(std::make_unique<TCPU>(pItemFiscal, it.ValorUnitario));
            FListaMonitor.push_back(std::make_unique<TMonitor>(pItemFiscal, 0));
        }
    }
}

double TMPBem::GetVLRMAXInciso(const std::string& Nome) const {
    for (const auto& inc : FIncisoList)
        if (SameText(inc.DESMPB, Nome))
            return inc.VLRMAX;
    // A ceiling of 0 lets only pieces priced at 0 pass a "not above the ceiling" test, so a
    // missing row in effect closes its inciso to priced pieces.
    return 0;
}

double TMPBem::Teto(int inciso) const {
    if (FTipoConn == TTipoConn::tpConnDB)
        return GetVLRMAXInciso(std::string("Inciso ") + Romanos[inciso]);
    return TetosSemDB[inciso];
}

void TMPBem::RegistraConjunto(std::shared_ptr<TConjunto> conjunto) {
    for (auto& existente : FConjuntoListResult) {
        // The inciso is compared as well as the key, so sets built from equal item codes under
        // different incisos stay apart.
        if (existente->Chave == conjunto->Chave && std::string(existente->Inciso()) == conjunto->Inciso()) {
            // The repeated set only raises the count; the pieces kept in the result are those of
            // the first one.
            existente->AumentaQuantidade();
            return;
        }
    }
    FConjuntoListResult.push_back(std::move(conjunto));
}

void TMPBem::IncisoUnico(THardwareList& lista, int inciso, const std::function<std::shared_ptr<TConjunto>()>& novo) {
    const double teto = Teto(inciso);
    size_t pos = 0;
    // After a removal pos stays put, because the next piece has moved into it; it advances only
    // past pieces that are refused, which remain in the list.
    while (pos < lista.size()) {
        THardware& peca = *lista[pos];
        bool qualifica;
        // Modems dated from 9 April 2013 on may cost up to the ceiling, while earlier ones must
        // cost at least 150 with no upper limit. With a ceiling of 200, a modem of 300 qualifies
        // only under the earlier date.
        if (inciso == V)
            qualifica = peca.Data >= InicioPPB ? peca.ValorUnitario <= teto : peca.ValorUnitario >= 150;
        else
            qualifica = peca.ValorUnitario <= teto;
        if (!DentroDoPrazo(peca) || !qualifica) {
            ++pos;
            continue;
        }
        peca.Aproveitado = true;
        peca.ItemPai().AumentarQtdeAproveitada();
        auto conjunto = novo();
        conjunto->Chave = peca.ItemPai().Codigo;
        conjunto->AdicionaPeca(Retira(lista, pos));
        RegistraConjunto(std::move(conjunto));
    }
}

// Pairs each monitor, dearest first, with the first CPU for which a keyboard and a mouse still
// fit. With a ceiling of 4000, a monitor of 900 and a CPU of 2900 leave 200 for the other two. The
// time limit is judged by the monitor's date, and the loop ends once any of the four lists runs
// out.
void TMPBem::IncisoIII() {
    const double teto = Teto(III);
    size_t pos = 0;
    while (pos < FListaMonitor.size() && !FListaCPU.empty() && !FListaTeclado.empty() && !FListaMouse.empty()) {
        THardware& monitor = *FListaMonitor[pos];
        bool formou = false;
        if (DentroDoPrazo(monitor) && monitor.ValorUnitario <= teto) {
            for (size_t c = 0; c < FListaCPU.size() && !formou; ++c) {
                THardware& cpu = *FListaCPU[c];
                double base = monitor.ValorUnitario + cpu.ValorUnitario;
                if (!CombinaComMonitor(monitor, cpu) || base > teto)
                    continue;
                TrioCPU achado{};
                if (!AchaTecladoMouse(cpu, base, FListaTeclado, FListaMouse, teto, achado))
                    continue;
                THardware& teclado = *FListaTeclado[achado.teclado];
                THardware& mouse = *FListaMouse[achado.mouse];
                for (THardware* p : {&monitor, &cpu, &teclado, &mouse})
                    p->Aproveitado = true;
                // Each item unit is counted once, however many pieces it supplied. A kit's CPU
                // stands for its keyboard and mouse, which the search took from the same item; an
                // all-in-one's CPU stands for its monitor.
                switch (cpu.QualConjuntoPertence()) {
                case TEmConjunto::ecCPUTecladoMouse:
                    cpu.ItemPai().AumentarQtdeAproveitada();
                    monitor.ItemPai().AumentarQtdeAproveitada();
                    break;
                case TEmConjunto::ecAllInOne:
                    cpu.ItemPai().AumentarQtdeAproveitada();
                    teclado.ItemPai().AumentarQtdeAproveitada();
                    mouse.ItemPai().AumentarQtdeAproveitada();
                    break;
                case TEmConjunto::ecAvulso:
                    for (THardware* p : {&monitor, &cpu, &teclado, &mouse})
                        p->ItemPai().AumentarQtdeAproveitada();
                    break;
                }
                auto conjunto = std::make_shared<TConjuntoIncisoIII>();
                // Joining the four item codes lets sets made from the same items share a key and
                // be merged.
                conjunto->Chave = monitor.ItemPai().Codigo + "|" + cpu.ItemPai().Codigo + "|" +
                                  teclado.ItemPai().Codigo + "|" + mouse.ItemPai().Codigo;
                conjunto->AdicionaPeca(Retira(FListaMonitor, pos));
                conjunto->AdicionaPeca(Retira(FListaCPU, c));
                conjunto->AdicionaPeca(Retira(FListaTeclado, achado.teclado));
                conjunto->AdicionaPeca(Retira(FListaMouse, achado.mouse));
                RegistraConjunto(std::move(conjunto));
                // This ends the CPU loop before c is used on the shortened list and keeps pos in
                // place, where the next monitor now sits.
                formou = true;
            }
        }
        if (!formou)
            ++pos;
    }
}

// Works on the CPUs that IncisoIII left, with the CPU's own price as the base: under a ceiling of
// 2100, a CPU of 2000 leaves 100 for keyboard and mouse together. A CPU that finds no partners
// stays in the list for inciso I.
void TMPBem::IncisoIV() {
    const double teto = Teto(IV);
    size_t pos = 0;
    while (pos < FListaCPU.size() && !FListaTeclado.empty() && !FListaMouse.empty()) {
        THardware& cpu = *FListaCPU[pos];
        TrioCPU achado{};
        if (!DentroDoPrazo(cpu) || cpu.ValorUnitario > teto ||
            !AchaTecladoMouse(cpu, cpu.ValorUnitario, FListaTeclado, FListaMouse, teto, achado)) {
            ++pos;
            continue;
        }
        THardware& teclado = *FListaTeclado[achado.teclado];
        THardware& mouse = *FListaMouse[achado.mouse];
        for (THardware* p : {&cpu, &teclado, &mouse})
            p->Aproveitado = true;
        if (cpu.QualConjuntoPertence() == TEmConjunto::ecCPUTecladoMouse) {
            cpu.ItemPai().AumentarQtdeAproveitada();
        } else {
            for (THardware* p : {&cpu, &teclado, &mouse})
                p->ItemPai().AumentarQtdeAproveitada();
        }
        auto conjunto = std::make_shared<TConjuntoIncisoIV>();
        conjunto->Chave = cpu.ItemPai().Codigo + "|" + teclado.ItemPai().Codigo + "|" + mouse.ItemPai().Codigo;
        // The three positions belong to different lists, so one removal does not disturb the
        // others. The key above is built while all three are still at hand.
        conjunto->AdicionaPeca(Retira(FListaCPU, pos));
        conjunto->AdicionaPeca(Retira(FListaTeclado, achado.teclado));
        conjunto->AdicionaPeca(Retira(FListaMouse, achado.mouse));
        RegistraConjunto(std::move(conjunto));
    }
}

// Calling this again without Reiniciar adds to the sets already found, working on the pieces still
// in the lists.
void TMPBem::Calcular() {
    auto porValor = [](const std::unique_ptr<THardware>& a, const std::unique_ptr<THardware>& b) {
        return a->ValorUnitario > b->ValorUnitario;
    };
    // Dearest first matters to the searches, which take the first match; the stable sort keeps
    // equal prices in the order they were added.
    for (THardwareList* l : {&FListaCPU, &FListaMonitor, &FListaMouse, &FListaNotebook, &FListaTeclado})
        std::stable_sort(l->begin(), l->end(), porValor);

    IncisoUnico(FListaNotebook, II, [] { return std::make_shared<TConjuntoIncisoII>(); });
    IncisoUnico(FListaModem, V, [] { return std::make_shared<TConjuntoIncisoV>(); });
    IncisoUnico(FListaTablet, VI, [] { return std::make_shared<TConjuntoIncisoVI>(); });
    IncisoIII();
    IncisoIV();
    IncisoUnico(FListaCPU, I, [] { return std::make_shared<TConjuntoIncisoI>(); });
    IncisoUnico(FListaSmartphone, VII, [] { return std::make_shared<TConjuntoIncisoVII>(); });
    IncisoUnico(FListaRoteador, VIII, [] { return std::make_shared<TConjuntoIncisoVIII>(); });
}

// Clears pieces and results together so that a new batch starts empty. The ceilings and the
// connection mode stay, so the table is not read again. Counts already raised on the items
// themselves are not reset.
void TMPBem::Reiniciar() {
    for (THardwareList* l : {&FListaCPU, &FListaMonitor, &FListaMouse, &FListaNotebook, &FListaTablet, &FListaModem,
                             &FListaTeclado, &FListaSmartphone, &FListaRoteador})
        l->clear();
    FConjuntoListResult.clear();
    FItemListResult.clear();
}
