# Writes ${OUT}: every .sql file under ${ROOT} as a raw string, keyed by its path under ROOT.
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.sql)
list(SORT files)
set(body "")
foreach(f ${files})
  file(READ ${ROOT}/${f} text)
  string(APPEND body "        {\"${f}\", R\"CORVANTA_SQL(${text})CORVANTA_SQL\"},\n")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from server/sql by EmbedScripts.cmake; do not edit.\n"
  "#include \"server/Scripts.h\"\n\nnamespace server {\n\n"
  "const std::vector<Script>& Scripts() {\n    static const std::vector<Script> scripts{\n${body}    };\n"
  "    return scripts;\n}\n\n}  // namespace server\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
