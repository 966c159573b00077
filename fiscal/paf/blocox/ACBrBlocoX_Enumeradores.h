#pragma once

#include <string>
#include <string_view>

enum class TACBrBlocoX_TipoCodigo { tpcGTIN, tpcEAN, tpcProprio };
enum class TACBrBlocoX_SitTributaria { stIsento, stNaoTributado, stSubstTributaria, stTributado, stISSQN };
enum class TACBrBlocoX_Ippt { ipptProprio, ipptTerceiros };
// Decides the width of COO in the reduction Z.
enum class TACBrBlocoX_ConvenioECF { cecfICMS8501, cecfICMS0909 };
// Layout version of the documents; 02.05 and 02.06 write the same elements.
enum class TVersaoER { erv0204, erv0205, erv0206 };

// Texts as the documents write them, and the letters the tax situation and the IPPT are read from
// (compared without regard to case; any other text gives the first value).
std::string TipoCodigoToStr(TACBrBlocoX_TipoCodigo pTipo);
std::string SitTributariaToStr(TACBrBlocoX_SitTributaria pSituacao);
TACBrBlocoX_SitTributaria StrToSitTributaria(std::string_view pLetra);
std::string IpptToStr(TACBrBlocoX_Ippt pIppt);
TACBrBlocoX_Ippt StrToIppt(std::string_view pLetra);
