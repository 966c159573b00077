#pragma once

#include <string>

// Programming the printer, the drawer, cheques and authentication, and the component's messages
// and low-paper notice. Texts are UTF-8 here; the exports in exports/ convert them at the boundary.

int Korvel_FI_ProgramaAliquota(const std::string& pAliquota, int pTipo);
int Korvel_FI_ProgramaFormaPagamentoMFD(const std::string& pDescricao, const std::string& pVinculado);
int Korvel_FI_ProgramaArredondamento();
int Korvel_FI_ProgramaHorarioVerao();
int Korvel_FI_AcionaGaveta();
int Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms(int pIndice, const std::string& pNome);
int Korvel_FI_NomeiaRelatorioGerencialMFD(const std::string& pIndice, const std::string& pNome);
int Korvel_FI_ProgramaIdAplicativoMFD(const std::string& pNome);
int Korvel_ExibeMensagem(const std::string& pFlag);
// One of the library's constant texts: "-5", "1", "2", "" or "0".
const char* Korvel_FI_MensagemPoucoPapel(const std::string& pFlag);
int Korvel_FI_LeituraChequeMFD(char* pCMC7);
int Korvel_FI_ImprimeChequeMFDEx(const std::string& pBanco, const std::string& pValor, const std::string& pFavorecido,
                                 const std::string& pCidade, const std::string& pData);
int Korvel_FI_AutenticacaoMFD(const std::string& pLinhas, const std::string& pTexto);

// The low-paper handler attached on request: the notice goes nowhere.
void OnMsgPoucoPapelVazio();
