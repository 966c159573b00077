#pragma once

#include "platform/devices/BankSlipKinds.h"

#include <string>

// The assignor (cedente) of the slips: who issues them, with the bank account.
struct TACBrCedente {
    std::string Nome;
    std::string CNPJCPF;
    TACBrPessoaCedente TipoInscricao = TACBrPessoaCedente::pJuridica;
    std::string Logradouro, NumeroRes, Complemento, Bairro, Cidade, UF, CEP, Telefone;
    std::string Agencia, AgenciaDigito, Conta, ContaDigito;
    std::string Modalidade, Convenio, CodigoCedente, CodigoTransmissao;
    TACBrCaracTitulo CaracTitulo = TACBrCaracTitulo::tcSimples;
    int TipoDocumento = TipoDocumentoTradicional;
    TACBrTipoCarteira TipoCarteira = TACBrTipoCarteira::tctSimples;
    TACBrResponEmissao ResponEmissao = TACBrResponEmissao::tbCliEmite;
};

struct TACBrBanco {
    TACBrTipoCobranca TipoCobranca = TACBrTipoCobranca::cobBancoDoBrasil;
};

// The bank-slip component's settings. Slips are not printed and remittance and return files are not written
// or read here: those operations raise.
class TACBrBoleto {
public:
    bool Homologacao = false;
    std::string DirArqRemessa;
    std::string DirArqRetorno;
    bool LeCedenteRetorno = false;
    bool ImprimirMensagemPadrao = false;
    bool RemoveAcentosArqRemessa = false;
    TACBrLayoutRemessa LayoutRemessa = TACBrLayoutRemessa::c400;
    TACBrCedente Cedente;
    TACBrBanco Banco;

    void Imprimir();
    void GerarPDF();
    void GerarRemessa(int pNumeroRemessa);
    void LerRetorno();
};

// The bank-slip report's settings: templates of platform/report named by their file, logos by bank.
class TACBrBoletoFCFR {
public:
    std::string DirLogo;
    bool MostrarPreview = true;
    bool MostrarSetup = true;
    bool MostrarProgresso = true;
    std::string SoftwareHouse;
    std::string NomeImpressora; // empty: the default printer
    TACBrBolLayOut LayOut = TACBrBolLayOut::lPadrao;
    std::string FastReportFile;
    bool ModoThread = false;
    bool ModoSilencioso = false;
};
