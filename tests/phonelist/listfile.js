'use strict';
// A can list file made of values, as the desktop tests make theirs: three
// frame lines, then a line per can with each value at its field.
const FIELDS = [[2, 32], [34, 32], [66, 17], [83, 17], [100, 12], [112, 12], [124, 22], [146, 6], [152, 17],
  [169, 19]];

function recordLine(values) {
  const line = Array(188).fill(' ');
  values.forEach((value, column) => {
    const [start, length] = FIELDS[column];
    Array.from(value).slice(0, length).forEach((c, i) => { line[start + i] = c; });
  });
  return line.join('');
}

// The list as UTF-8 with its byte-order mark, so that any value fits.
function listFile(cans, edition = '01.12.2026') {
  const lines = ['*' + '*'.repeat(60), '*          Ausgabe ' + edition + ' '.repeat(40),
    '*' + ' '.repeat(33) + "R U V ' S      B I E R" + ' '.repeat(10) + '*'];
  cans.forEach((values) => lines.push(recordLine(values)));
  return '\ufeff' + lines.join('\r\n') + '\r\n';
}

module.exports = {listFile};
