#pragma once

#include <QByteArrayView>
#include <QString>

// The text of an HTTP answer's body, decoded by its "Content-Type" header:
// - the header's charset parameter names the encoding;
// - without one, a "text" type is ISO-8859-1, except the XML text types
//   (text/xml, text/xml-external-parsed-entity, text/...+xml): US-ASCII;
// - the other XML types (application/xml, application/xml-dtd,
//   application/xml-external-parsed-entity, any .../...+xml) take the
//   encoding from the body's XML declaration (UTF-8 when it names none);
// - otherwise, and for a charset the platform does not know, every byte
//   becomes the character of the same code.
// A byte-order mark at the start of the text is dropped, so that it never
// ends up inside the first line. Safe on any input.
QString decodeHttpBody(QByteArrayView body, QByteArrayView contentType);
