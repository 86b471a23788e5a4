# The slip tests decode drawn bar codes with zbarimg and read PDFs with pdftotext.
find_program(ZBARIMG zbarimg)
find_program(PDFTOTEXT pdftotext)
if(TARGET test_bankslip)
  target_compile_definitions(test_bankslip PRIVATE
    ZBARIMG="${ZBARIMG}" PDFTOTEXT="${PDFTOTEXT}"
    BANKSLIP_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
endif()
