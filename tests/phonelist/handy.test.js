'use strict';
// The page script's own rules, under Node: folding, the filter language,
// the count line, the address and reading a card back.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const Handy = require(path.join(__dirname, '../../src/export/core/phonelist/handy.js'));
const table = require('../filtercases.json');

test('folding: case, accents, ß and umlauts spelled out', () => {
  const cases = [
    ['München', 'munchen', 'muenchen'],
    ['STRASSE', 'strasse', 'strasse'],
    ['Straße', 'strasse', 'strasse'],
    ['GROSSE ẞ', 'grosse ss', 'grosse ss'],
    ['Bière', 'biere', 'biere'],
    ['Mu\u0308ller', 'muller', 'mueller'],
    ['ÄÖÜ äöü', 'aou aou', 'aeoeue aeoeue'],
    ['ΟΔΟΣ', 'οδοσ', 'οδοσ'],
    ['ﬁne', 'fine', 'fine'],
    ['dotless ı', 'dotless ı', 'dotless ı'],
    ['Ελλάδα', 'ελλαδα', 'ελλαδα'],
  ];
  for (const [text, plain, spelled] of cases) {
    assert.equal(Handy.fold(text), plain, text);
    assert.equal(Handy.foldSpelledOut(text), spelled, text);
  }
});

test('filter text: words, phrases, exclusions and columns', () => {
  const cases = [
    ['a  b', [['a', -1, false], ['b', -1, false]]],
    ['-land:japan', [['japan', 3, true]]],
    ['aufbew:"Büro 1"', [['buro 1', 8, false]]],
    ['-"zwei Wörter" x', [['zwei worter', -1, true], ['x', -1, false]]],
    ['reis:lager', [['reis:lager', -1, false]]],
    ['h:x', [['h:x', -1, false]]],
    ['land:', []],
    ['land:""', [['', 3, false]]],
    ['- -', [['-', -1, false], ['-', -1, false]]],
    ['"offen', [['offen', -1, false]]],
    ['a\u00a0b\u2028c', [['a', -1, false], ['b', -1, false], ['c', -1, false]]],
  ];
  for (const [text, terms] of cases)
    assert.deepEqual(Handy.parse(text).map((t) => [t.text, t.column, t.exclude]), terms, text);
  assert.equal(Handy.parse('status:habe', true)[0].column, 10);
  assert.equal(Handy.parse('status:habe', false)[0].column, -1);
});

test('the shared table of filter cases', () => {
  const cans = table.cans.map((values) => Handy.prepare(values));
  for (const {filter, cans: expected} of table.cases) {
    const test = Handy.matcher(filter);
    const found = cans.flatMap((can, i) => (!test || test(can) ? [i + 1] : []));
    assert.deepEqual(found, expected, filter);
  }
});

test('searching the joined texts finds what trying each can finds, among all cans or a few', () => {
  const cans = table.cans.concat([['Ein Märzen'], ['mae rzen', 'x'], ['\u00df']]);
  const all = Handy.joinAll(Handy.prepareAll(cans));
  const everyCan = cans.map((_, i) => i);
  for (const filter of table.cases.map((c) => c.filter).concat(['maerzen', 'erzen', 'rzen', 'ss -ss', 'x ein', '"e rz"'])) {
    const test = Handy.matcher(filter);
    const expected = everyCan.filter((i) => !test || test(all.cans[i]));
    const terms = Handy.parse(filter);
    assert.deepEqual(Handy.search(terms, all, everyCan), expected, filter);
    assert.deepEqual(Handy.search(terms, all, [1, 12]), expected.filter((i) => i === 1 || i === 12), filter);
  }
});

test('folding many cans at once gives what folding each gives', () => {
  const cans = table.cans.concat([['', 'Σ ΟΔΟΣ', 'İstanbul', 'ﬁ ẞ', 'a\u0308\u0308', '\u0308x'], ['x']]);
  assert.deepEqual(Handy.prepareAll(cans), cans.map((values) => Handy.prepare(values)));
  assert.deepEqual(Handy.prepareAll([]), []);
});

test('dates: the year of D.M.Y and M.Y', () => {
  const cases = [['12.09.14', 2014], ['1.2013', 2013], ['15.3.69', 2069], ['1.1.70', 1970], [' 03.13 ', 2013],
    ['32.01.2013', null], ['1.13.2013', null], ['2013', null], ['1.2.123', null], ['1.2.2013.', null], ['', null]];
  for (const [text, year] of cases)
    assert.equal(Handy.yearOfDate(text), year, text);
});

test('count line and address', () => {
  assert.equal(Handy.countLine(123, 20000, false, true), '123 von 20.000 Dosen');
  assert.equal(Handy.countLine(20000, 20000, false, false), '20.000 Dosen');
  assert.equal(Handy.countLine(37, 1000000, true, false), '37 neue von 1.000.000 Dosen');
  assert.equal(Handy.countLine(1, 1, false, false), '1 Dose');
  assert.equal(Handy.searchOfHash('#suche=land%3Ajapan'), 'land:japan');
  assert.equal(Handy.searchOfHash('#suche=%22b%C3%BCro%201%22'), '"büro 1"');
  assert.equal(Handy.searchOfHash('#suche=%E0%A4%A'), '%E0%A4%A');
  assert.equal(Handy.searchOfHash('#l3'), null);
  assert.equal(Handy.hashOfSearch('land:japan -"a b"'), '#suche=land%3Ajapan%20-%22a%20b%22');
  assert.equal(Handy.hashOfSearch(''), '');
});

test('a card read back: the place, then the details in their order up to the last there', () => {
  // Best before, bought, storage, Inv.Nr., extra, sponsor.
  const cases = [
    [['Pils', 'Ort\n01.02.14||Karton 1|417', null], ['Pils', 'B', 'Ort', 'L', '01.02.14', '', '', '417', 'Karton 1', '']],
    // The place from the heading: the paragraph holds the details only.
    [['Pils', '|03.13||||Onkel', 'Ort'], ['Pils', 'B', 'Ort', 'L', '', '03.13', 'Onkel', '', '', '']],
    [['Pils', 'Ort; mit Semikolon', null], ['Pils', 'B', 'Ort; mit Semikolon', 'L', '', '', '', '', '', '']],
    [['Pils', '\n01.02.14', null], ['Pils', 'B', '', 'L', '01.02.14', '', '', '', '', '']],
    [['Pils', null, null], ['Pils', 'B', '', 'L', '', '', '', '', '', '']],
    [['Pils', null, ''], ['Pils', 'B', '', 'L', '', '', '', '', '', '']],
  ];
  for (const [[caption, text, place], values] of cases)
    assert.deepEqual(Handy.valuesOfCard(caption, text, 'B', 'L', place), values, String(text));
});

test("a brewery's heading: its name, and the place of its cans where it gives one", () => {
  // Two bits per brewery, three to a letter: 0 on the cards, 1 or 2 the
  // name's last words, 3 the line below the name.
  const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  const states = letters[0 | (1 << 2) | (2 << 4)] + letters[3 | (3 << 2)];
  const cases = [
    [['Brauerei Nord', 0], {name: 'Brauerei Nord', place: null}],
    [['Brauhaus Mühlach', 1], {name: 'Brauhaus Mühlach', place: 'Mühlach'}],
    [['Brauerei Alt, Bad Kreuz', 2], {name: 'Brauerei Alt, Bad Kreuz', place: 'Bad Kreuz'}],
    [['Adler\nKulmbach', 3], {name: 'Adler', place: 'Kulmbach'}],
    [['Adler', 4], {name: 'Adler', place: ''}],
  ];
  for (const [[heading, index], brewery] of cases)
    assert.deepEqual(Handy.breweryOfHeading(heading, states, index), brewery, heading);
});

test('a text typed longer is tried on the cans found before only where it finds no others', () => {
  const narrows = (text, before) => Handy.narrows(Handy.parse(text), before === null ? null : Handy.parse(before));
  const cases = [
    ['mae', 'ma', true],
    ['maerzen 1', 'maerzen', true],
    ['maerzen  ', 'maerzen', true],
    ['"ab c', '"ab', true],
    ['ma', 'mae', false],
    ['-mae', '-ma', false],
    ['land:jap', 'land:ja', false],
    ['xma', 'ma', true],
    ['ma', 'mb', false],
    ['a mae', 'ma', false],
    ['ma', '', false],
    ['ma', null, false],
  ];
  for (const [text, before, expected] of cases)
    assert.equal(narrows(text, before), expected, `${before} -> ${text}`);
  // Whatever it says, the cans found are those that the whole text finds.
  const cans = table.cans.map((values) => Handy.prepare(values));
  const findWith = (text) => cans.flatMap((can, i) => (Handy.matcher(text)(can) ? [i + 1] : []));
  for (const {filter} of table.cases) {
    const terms = Handy.parse(filter);
    for (let cut = 1; cut < filter.length; ++cut) {
      const before = filter.slice(0, cut);
      if (terms.length > 0 && Handy.parse(before).length > 0 && Handy.narrows(terms, Handy.parse(before))) {
        const earlier = new Set(findWith(before));
        assert.ok(findWith(filter).every((can) => earlier.has(can)), `${before} -> ${filter}`);
      }
    }
  }
});
