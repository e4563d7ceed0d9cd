// Expat for the Windows driver: it never reads a plug-in cache, so every
// parse fails at once and the library scans the plug-in folder instead.
#include "expat.h"

XML_Parser XML_ParserCreate(const XML_Char*) { return nullptr; }
void XML_SetElementHandler(XML_Parser, XML_StartElementHandler, XML_EndElementHandler) {}
void XML_SetCharacterDataHandler(XML_Parser, XML_CharacterDataHandler) {}
enum XML_Status XML_Parse(XML_Parser, const char*, int, int) { return XML_STATUS_ERROR; }
enum XML_Error XML_GetErrorCode(XML_Parser) { return XML_ERROR_UNEXPECTED_STATE; }
void XML_ParserFree(XML_Parser) {}
