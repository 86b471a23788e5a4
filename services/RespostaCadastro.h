// The registry answer of the e-document manager read as text, without the screen: its tags, its
// registration blocks and what a block says of the registration. Outside input: every routine
// takes any text and never fails.
#pragma once
#include <string>
#include <vector>

// The text between the first "<tag>" and the first "</tag>"; empty when either is missing.
std::string ValorTagCadastro(const std::string& tag, const std::string& xml);
// The contents of the answer's "<infCad>" ... "</infCad>" elements in order; the walk ends
// where no further closing tag follows.
std::vector<std::string> BlocosCadastroResposta(const std::string& xml);
// What a registration situation (cSit) says: 0 active ("1"), 1 not active (another digit), 9 no
// definite answer (missing, empty or not a digit).
int SituacaoCadastro(const std::string& cSit);
// The answer decides the customer's standing: a status other than 111 and 112, or one of them
// with a registration block whose situation is definite. Only such answers are kept a day.
bool RespostaDecisiva(const std::string& xml);
