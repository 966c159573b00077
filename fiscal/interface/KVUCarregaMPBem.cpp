/*
 * Turns a fixed-width list of sold items into MP-Bem kits and writes the result as fixed-width
 * lines. Each input line becomes one AddNew on a TMPBem, Calcular then forms the kits, and the
 * answer file gets the kit lines first and the used items after them. Input is read as
 * Windows-1252, held as UTF-8 and converted back on writing. The steps run in a fixed order, and
 * the first one to fail logs and returns its own message, so the later ones don't run.
 */
#include "fiscal/interface/KVUCarregaMPBem.h"

#include "fiscal/middleware/KVULeituraArquivo.h"
#include "shared/log/KVUKorvelLog.h"
#include "shared/mpbem/KVUMPBem.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

const std::string Prefixo = "ERRO: [CarregaMPBem] ";
const std::string PrefixoArquivo = "ERRO [CarregaMPBem] "; // the answer file's delete and create steps
constexpr int TamanhoCampo = 5;
constexpr int Campos = 10;

// The line of each kit class: its type character and the component fields it fills (1 monitor,
// 2 CPU, 3 keyboard, 4 mouse, 5 notebook, 6 modem, 7 tablet, 8 smartphone, 9 router); field 10 is
// always the kit count.
struct TLinhaConjunto {
    const std::type_info& Classe;
    char Tipo;
    std::array<bool, Campos - 1> Usa;
};

// Rows are matched by exact type, so a new kit class, even one derived from a listed class, needs
// its own row or LinhaDoConjunto raises.
const TLinhaConjunto LinhasConjunto[] = {
    {typeid(TConjuntoIncisoI), '1', {false, true, false, false, false, false, false, false, false}},
    {typeid(TConjuntoIncisoII), '2', {false, false, false, false, true, false, false, false, false}},
    {typeid(TConjuntoIncisoIII), '3', {true, true, true, true, false, false, false, false, false}},
    {typeid(TConjuntoIncisoIV), '4', {false, true, true, true, false, false, false, false, false}},
    {typeid(TConjuntoIncisoV), '5', {false, false, false, false, false, true, false, false, false}},
    {typeid(TConjuntoIncisoVI), '6', {false, false, false, false, false, false, true, false, false}},
    {typeid(TConjuntoIncisoVII), '7', {false, false, false, false, false, false, false, true, false}},
    {typeid(TConjuntoIncisoVIII), '8', {false, false, false, false, false, false, false, false, true}},
};

// The field of a piece, 1 to 9; 0 for a piece without one.
int CampoDaPeca(const THardware& pPeca) {
    // The list below follows the field order of Usa: index plus 1 is the field, so TCPU at index 1
    // gives 2. Types are compared exactly, so a class derived from a listed piece gives 0.
    const std::type_info& t = typeid(pPeca);
    const std::type_info* ordem[] = {&typeid(TMonitor), &typeid(TCPU),        &typeid(TTeclado),
                                     &typeid(TMouse),   &typeid(TNotebook),   &typeid(TModem),
                                     &typeid(TTablet),  &typeid(TSmartphone), &typeid(TRoteador)};
    for (int i = 0; i < Campos - 1; ++i)
        if (*ordem[i] == t)
            return i + 1;
    return 0;
}

// One answer line: the type and ten fields filled on the right to five characters (never cut).
std::string Linha(char pTipo, const std::array<std::string, Campos>& pCampos) {
    std::string linha(1, pTipo);
    for (const std::string& campo : pCampos)
        linha += PadRight(campo, TamanhoCampo);
    return linha + "\r\n";
}

std::string LinhaDoConjunto(const TConjunto& pConjunto) {
    for (const TLinhaConjunto& l : LinhasConjunto) {
        if (l.Classe != typeid(pConjunto))
            continue;
        std::array<std::string, Campos> campos;
        // A piece outside the class's fields is left out; of two pieces of one kind, the later
        // code stays.
        for (const auto& peca : pConjunto.Pecas()) {
            const int campo = CampoDaPeca(*peca);
            if (campo > 0 && l.Usa[static_cast<std::size_t>(campo - 1)])
                campos[static_cast<std::size_t>(campo - 1)] = peca->ItemPai().Codigo;
        }
        campos[Campos - 1] = IntToStr(pConjunto.QTDITE);
        return Linha(l.Tipo, campos);
    }
    throw Exception(std::string("conjunto sem linha de retorno: inciso ") + pConjunto.Inciso());
}

// Characters pInicio (from 1) to pInicio + pTamanho - 1 of an input line, as text.
std::string Trecho(const std::string& pLinha, std::size_t pInicio, std::size_t pTamanho) {
    // A line may end early: a start past its end gives "", and substr shortens a piece that runs
    // over it. The cut comes before the conversion because an accented letter is one byte in
    // Windows-1252 and two in UTF-8, which would shift the positions.
    if (pLinha.size() < pInicio)
        return {};
    return Win1252ToUtf8(pLinha.substr(pInicio - 1, pTamanho));
}

// Cuts the line at 1-8 NCM, 9-24 value, 25-38 quantity, 39-43 code, 44-243 description, 244-253
// date and 254 type. A blank or missing date becomes today, and a blank type passes false as the
// last argument.
void CarregaLinha(TMPBem& pMPBem, const std::string& pLinha) {
    const int ncm = StrToInt(Trim(Trecho(pLinha, 1, 8)));
    const double valor = StrToFloat(Trim(Trecho(pLinha, 9, 16)));
    const int quantidade = StrToInt(Trim(Trecho(pLinha, 25, 14)));
    const std::string codigo = Trecho(pLinha, 39, 5);
    const std::string descricao = Trecho(pLinha, 44, 200);
    const std::string textoData = Trim(Trecho(pLinha, 244, 10));
    const TDateTime data = textoData.empty() ? Date() : StrToDate(textoData);
    const std::string tipo = Trecho(pLinha, 254, 1);
    pMPBem.AddNew(ncm, valor, quantidade, descricao, codigo, data, tipo, !Trim(tipo).empty());
}

// The lines of a text file without their ends (CR LF or LF).
std::vector<std::string> Linhas(const std::string& pConteudo) {
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    // A last line without an end runs to the end of the text, and a final line end adds no empty
    // line: "a" LF "b" gives the same two lines with or without a closing LF.
    while (inicio < pConteudo.size()) {
        std::size_t fim = pConteudo.find('\n', inicio);
        if (fim == std::string::npos)
            fim = pConteudo.size();
        std::string linha = pConteudo.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        linhas.push_back(std::move(linha));
        inicio = fim + 1;
    }
    return linhas;
}

std::string Registrada(const std::string& pTexto) {
    RegistraLog(pTexto, nlErro);
    return pTexto;
}

} // namespace

std::string CarregaMPBemArquivo(const std::string& pArquivo, const std::string& pPastaRetorno,
                                const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                const std::string& pUsuario, const std::string& pSenha) {
    if (!FileExists(pArquivo))
        return Registrada(Prefixo + "Arquivo de execução " + pArquivo + " não existe.");

    std::unique_ptr<TMPBem> mpbem;
    try {
        mpbem = std::make_unique<TMPBem>(pServidor, pBanco, pTipo, pUsuario, pSenha);
    } catch (const std::exception& e) {
        return Registrada(Prefixo + "erro ao criar objeto MPBem : \r\n" + e.what());
    }

    std::string conteudo;
    try {
        conteudo = LeArquivoDoChamador(pArquivo);
    } catch (const std::exception& e) {
        return Registrada(Prefixo + "não foi possível abrir o arquivo " + pArquivo + ":\r\n" + e.what());
    }
    try {
        for (const std::string& linha : Linhas(conteudo))
            CarregaLinha(*mpbem, linha);
    } catch (const std::exception& e) {
        return Registrada(Prefixo + "não foi possível carregar os dados do arquivo " + pArquivo + ":\r\n" + e.what());
    }

    try {
        mpbem->Calcular();
    } catch (const std::exception& e) {
        return Registrada(Prefixo + "erro ao calcular MPBem : \r\n" + e.what());
    }
    const TConjuntoList& conjuntos = mpbem->GetConjuntosFormados();
    const TItemFiscalList& itens = mpbem->GetItensAproveitados();

    // Joined as it stands, so the folder has to come with its final separator.
    const std::string retorno = pPastaRetorno + "RetornoMPBem.txt";
    // An earlier answer goes first, so a failure further down can't leave old kits to be read as
    // new ones.
    if (FileExists(retorno) && !DeleteFile(retorno))
        return Registrada(PrefixoArquivo + "ao deletar arquivo " + retorno + ":\r\n" +
                          std::string(std::strerror(errno)));
    try {
        // Creating the file empty first gives a path that can't be written its own message, apart
        // from failures in building the lines.
        WriteFileBytes(retorno, "");
    } catch (const std::exception& e) {
        return Registrada(PrefixoArquivo + "ao criar arquivo " + retorno + ":\r\n" + e.what());
    }

    // The whole text is built before the write, so a kit without a table row raises while the file
    // is still empty, and the catch deletes it.
    try {
        std::string texto;
        for (const auto& conjunto : conjuntos)
            texto += LinhaDoConjunto(*conjunto);
        for (const auto& item : itens) {
            // An item line has type "9", the code in field 1 and the quantity used in field 10,
            // with blanks between.
            std::array<std::string, Campos> campos;
            campos[0] = item->Codigo;
            campos[Campos - 1] = IntToStr(item->QuantidadeAproveitada);
            texto += Linha('9', campos);
        }
        WriteFileBytes(retorno, Utf8ToWin1252(texto));
    } catch (const std::exception& e) {
        (void)DeleteFile(retorno);
        return Registrada(Prefixo + "erro ao montar arquivo de retorno : \r\n" + e.what());
    }
    return {};
}
