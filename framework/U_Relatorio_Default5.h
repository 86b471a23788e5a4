// TF_Relatorio_Default5: the page base of the framework's listings. A4 portrait with the
// company logo, the title and a rule in the page header, and in the page footer a caption,
// the print date and time and the page number.
#pragma once
#include <QImage>
#include <functional>
#include "platform/report/Report.h"

class TF_Relatorio_Default5 : public report::Report {
public:
    TF_Relatorio_Default5();

    // The company logo, RetornaLogotipoEmpresa unless replaced; a null picture or an exception
    // leaves the header without one.
    std::function<QImage()> Logotipo;

    // Page header band and its elements.
    report::Band& QRBand2;
    report::Label* QRLabel1;
    report::Image* QRImage1;
    report::Shape* QRShape2;
    // Page footer band and its elements.
    report::Band& QRBand4;
    report::Label* QRLabel4;
    report::Label* QRLabel5;
    report::SysData* QRSysData1;
    report::Label* QRLabel6;
    report::SysData* QRSysData2;
    report::Shape* ShapeRodape;

    void QuickRepBeforePrint();
    void QRBand2BeforePrint();

private:
    void CarregaLogotipo();
};
