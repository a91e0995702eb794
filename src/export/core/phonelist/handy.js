'use strict';
// The phone list's search: the desktop filter's language and folding, so
// that a text finds the same cans on the phone as in the window.
var Handy = (function () {
  var COLUMNS = ['Bierbezeichnung', 'Brauerei', 'Herkunftsort', 'Herkunftsland', 'MHD', 'Anschaffung', 'Sponsor',
    'Inv.Nr.', 'Aufbewahrung', 'Zusatzinformationen'];
  var SHORT_NAMES = [['Bezeichnung', 0], ['Ort', 2], ['Land', 3]];
  var STATUS = COLUMNS.length;   // the column of a can's mark, where the list carries marks
  var BEST_BEFORE = 4, ACQUIRED = 5;
  // Separates a can's values in its folded text; no value holds it.
  var SEP = '\u0000';
  // What Qt counts as a blank between words.
  var SPACE = /[\t-\r \x85\p{Z}]/u;
  var MARKS = /\p{Mn}/gu;
  var PLAIN = /^[\x20-\x7e]*$/;

  function caseFold(text) {
    // Upper then lower case gives full case folding for the letters of
    // lists (ß and ẞ to ss, ligatures split, final sigma as sigma), except
    // the dotless i, which folds to itself.
    if (text.indexOf('\u0131') >= 0)
      return text.split('\u0131').map(caseFold).join('\u0131');
    return text.toUpperCase().toLowerCase().replace(/\u00df/g, 'ss').replace(/\u03c2/g, '\u03c3');
  }

  // Decomposed, without nonspacing marks, case-folded.
  function fold(text) {
    if (PLAIN.test(text))
      return text.toLowerCase();
    return caseFold(text.normalize('NFD').replace(MARKS, ''));
  }

  // The same with ä, ö and ü spelled out as ae, oe and ue.
  function foldSpelledOut(text) {
    if (PLAIN.test(text))
      return text.toLowerCase();
    return caseFold(text.normalize('NFD').replace(/([aouAOU])\u0308/g, '$1e').replace(MARKS, ''));
  }

  function columnNames(withStatus) {
    var names = COLUMNS.map(function (name, column) { return [fold(name), column]; });
    SHORT_NAMES.forEach(function (pair) { names.push([fold(pair[0]), pair[1]]); });
    if (withStatus)
      names.push([fold('Status'), STATUS]);
    return names;
  }

  // The column whose name starts with the text; -1 for none or several.
  function columnNamed(name, names) {
    var folded = fold(name);
    if (folded === '')
      return -1;
    var found = -1;
    for (var i = 0; i < names.length; ++i) {
      if (names[i][0].indexOf(folded) !== 0 || names[i][1] === found)
        continue;
      if (found >= 0)
        return -1;
      found = names[i][1];
    }
    return found;
  }

  // The conditions of a filter text: words, "phrases", -exclusions,
  // spalte:wert, each {text (folded), column (-1: anywhere), exclude}.
  function parse(text, withStatus) {
    var names = columnNames(withStatus);
    var terms = [];
    var at = 0;
    var n = text.length;
    var isSpace = function (i) { return SPACE.test(text[i]); };
    var wordEnd = function () {
      var end = at;
      while (end < n && !isSpace(end))
        ++end;
      return end;
    };
    for (;;) {
      while (at < n && isSpace(at))
        ++at;
      if (at === n)
        break;
      var term = {text: '', column: -1, exclude: false};
      if (text[at] === '-' && at + 1 < n && !isSpace(at + 1)) {
        term.exclude = true;
        ++at;
      }
      if (text[at] !== '"') {
        var end = wordEnd();
        var colon = text.slice(at, end).indexOf(':');
        if (colon > 0) {
          var column = columnNamed(text.slice(at, at + colon), names);
          if (column >= 0) {
            term.column = column;
            at += colon + 1;
          }
        }
      }
      var quoted = at < n && text[at] === '"';
      var raw;
      if (quoted) {
        var start = at + 1;
        var close = text.indexOf('"', start);
        if (close < 0)
          close = n;
        at = Math.min(close + 1, n);
        raw = text.slice(start, close);
      } else {
        var from = at;
        at = wordEnd();
        raw = text.slice(from, at);
      }
      term.text = fold(raw);
      if (term.text !== '' || (quoted && term.column >= 0))
        terms.push(term);
    }
    return terms;
  }

  function trimBlanks(text) {
    return text.replace(/^ +| +$/g, '');
  }

  function isDigits(text) {
    return /^[0-9]+$/.test(text);
  }

  // The year of a date D.M.Y or M.Y by the value sort's rule; null for none.
  function yearOfDate(value) {
    if (!PLAIN.test(value))
      return null;
    var text = trimBlanks(value);
    var first = text.indexOf('.');
    if (first < 0)
      return null;
    var second = text.indexOf('.', first + 1);
    var day = null, month = text.slice(0, first), year = text.slice(first + 1);
    if (second >= 0) {
      day = month;
      month = text.slice(first + 1, second);
      year = text.slice(second + 1);
    }
    var ofLength = function (digits, shortest, longest) {
      return digits.length >= shortest && digits.length <= longest && isDigits(digits);
    };
    if ((day !== null && !ofLength(day, 1, 2)) || !ofLength(month, 1, 2) || !(year.length === 2 || year.length === 4)
      || !isDigits(year))
      return null;
    var d = day !== null ? Number(day) : 0, m = Number(month), y = Number(year);
    if ((day !== null && (d < 1 || d > 31)) || m < 1 || m > 12)
      return null;
    if (year.length === 2)
      y += y <= 69 ? 2000 : 1900;
    return y;
  }

  function yearOf(column, text) {
    return (column === BEST_BEFORE || column === ACQUIRED) && text.length === 4 && isDigits(text)
      ? Number(text) : null;
  }

  // A can as the search sees it: its values (and status) folded, as they
  // are and spelled out.
  function prepare(values) {
    var joined = values.join(SEP);
    var plain = fold(joined);
    var spelled = foldSpelledOut(joined);
    return {plain: plain, spelled: spelled === plain ? null : spelled, columns: null};
  }

  // The same for many cans at once: folding one long text costs the
  // browser far less than folding each can's. The separator is a starter
  // without case, so that no value's folding reaches into the next.
  function prepareAll(valuesOfCans) {
    if (valuesOfCans.length === 0)
      return [];
    var joined = valuesOfCans.map(function (values) { return values.join(SEP); }).join(SEP);
    var plain = fold(joined).split(SEP);
    var spelled = foldSpelledOut(joined).split(SEP);
    var prepared = [];
    var at = 0;
    valuesOfCans.forEach(function (values) {
      var end = at + values.length;
      var p = plain.slice(at, end).join(SEP);
      var q = spelled.slice(at, end).join(SEP);
      prepared.push({plain: p, spelled: q === p ? null : q, columns: null});
      at = end;
    });
    return prepared;
  }

  function columnValues(can, column) {
    if (!can.columns) {
      can.columns = can.plain.split(SEP);
      can.spelledColumns = can.spelled ? can.spelled.split(SEP) : can.columns;
    }
    return [trimBlanks(can.columns[column] || ''), trimBlanks(can.spelledColumns[column] || '')];
  }

  function holds(can, word) {
    if (word.indexOf(SEP) >= 0)
      return false;
    return can.plain.indexOf(word) >= 0 || (can.spelled !== null && can.spelled.indexOf(word) >= 0);
  }

  function meets(can, term) {
    var wanted = trimBlanks(term.text);
    var own = columnValues(can, term.column);
    if (own[0] === wanted || own[1] === wanted)
      return true;
    var year = yearOf(term.column, wanted);
    return year !== null && yearOfDate(own[0]) === year;
  }

  // A test of a prepared can against a filter text; null for a text
  // without conditions, which every can meets.
  function matcher(text, withStatus) {
    return matcherOf(parse(text, withStatus));
  }

  function matcherOf(terms) {
    if (terms.length === 0)
      return null;
    return function (can) {
      for (var i = 0; i < terms.length; ++i) {
        var term = terms[i];
        var found = term.column >= 0 ? meets(can, term) : holds(can, term.text);
        if (found === term.exclude)
          return false;
      }
      return true;
    };
  }

  // The prepared cans' texts joined, each with where every can starts in
  // it: a word is looked for once in the whole text instead of in each can.
  function joinAll(cans) {
    var joined = function (textOf) {
      var starts = new Int32Array(cans.length + 1);
      var at = 0;
      var texts = cans.map(function (can, i) {
        var text = textOf(can);
        starts[i] = at;
        at += text.length + 1;
        return text;
      });
      starts[cans.length] = at;
      return {text: texts.join(SEP), starts: starts};
    };
    var anySpelled = cans.some(function (can) { return can.spelled !== null; });
    return {cans: cans, plain: joined(function (can) { return can.plain; }),
      spelled: anySpelled ? joined(function (can) { return can.spelled === null ? can.plain : can.spelled; }) : null};
  }

  // Sets mark[i] for each can i whose text holds the word.
  function markHolding(joined, word, mark) {
    var starts = joined.starts;
    var c = 0;
    for (var at = joined.text.indexOf(word); at >= 0; at = joined.text.indexOf(word, starts[c + 1])) {
      while (starts[c + 1] <= at)
        ++c;
      mark[c] = 1;
    }
  }

  // Whether a word may be in a text spelled out and not in the text as it
  // is: the spelling only puts an "e" after an "a", "o" or "u".
  function mayBeSpelledOnly(word) {
    return word.charAt(0) === 'e' || /[aou]e/.test(word);
  }

  // The cans among the candidates (their numbers in all.cans, ascending)
  // that meet every term. A word anywhere is looked for in the joined text
  // when the candidates are many, in each candidate's text when they are few.
  function search(terms, all, candidates) {
    var count = all.cans.length;
    var marks = terms.map(function (term) {
      if (term.column >= 0 || term.text.indexOf(SEP) >= 0 || candidates.length * 16 < count)
        return null;
      var mark = new Uint8Array(count);
      markHolding(all.plain, term.text, mark);
      if (all.spelled !== null && mayBeSpelledOnly(term.text))
        markHolding(all.spelled, term.text, mark);
      return mark;
    });
    var found = [];
    for (var i = 0; i < candidates.length; ++i) {
      var c = candidates[i];
      var can = all.cans[c];
      var meetsAll = true;
      for (var t = 0; t < terms.length && meetsAll; ++t) {
        var term = terms[t];
        var has = marks[t] !== null ? marks[t][c] === 1 : term.column >= 0 ? meets(can, term) : holds(can, term.text);
        meetsAll = has !== term.exclude;
      }
      if (meetsAll)
        found.push(c);
    }
    return found;
  }

  // Whether every can the terms find is one the terms before found too, as
  // when a word is typed longer or another word is added: then only the
  // cans found before need to be tried again.
  function narrows(terms, before) {
    if (before === null || before.length === 0 || terms.length < before.length)
      return false;
    for (var i = 0; i < before.length; ++i) {
      var was = before[i];
      var is = terms[i];
      if (was.column !== is.column || was.exclude !== is.exclude)
        return false;
      if (was.text === is.text)
        continue;
      // A word anywhere found in a longer one is found wherever that is; an
      // exclusion or a column's value is not.
      if (i !== before.length - 1 || was.column >= 0 || was.exclude || is.text.indexOf(was.text) < 0)
        return false;
    }
    return true;
  }

  function thousands(n) {
    return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  }

  // "123 von 20.000 Dosen", as the window counts.
  function countLine(shown, total, onlyNew, filtered) {
    if (onlyNew)
      return thousands(shown) + ' neue von ' + thousands(total) + ' Dosen';
    if (filtered)
      return thousands(shown) + ' von ' + thousands(total) + ' Dosen';
    return thousands(total) + (total === 1 ? ' Dose' : ' Dosen');
  }

  // The filter text of an address's "#suche=…"; null when it has none.
  function searchOfHash(hash) {
    var prefix = '#suche=';
    if (hash.indexOf(prefix) !== 0)
      return null;
    try {
      return decodeURIComponent(hash.slice(prefix.length).replace(/\+/g, ' '));
    } catch (e) {
      return hash.slice(prefix.length);
    }
  }

  function hashOfSearch(text) {
    return text === '' ? '' : '#suche=' + encodeURIComponent(text);
  }

  // The order of the details on a card, up to the last that is there, an
  // empty one as nothing between two separators.
  var DETAIL_COLUMNS = [4, 5, 8, 7, 9, 6];
  var DETAIL_SEP = '|';
  var LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  var PLACE_IN_HEADING = 3;

  // The ten values of a card: the caption and the paragraph below it from
  // the card, brewery and country from its headings. The place is the
  // brewery's where it gives one (null: the paragraph's first line, the
  // details on the next).
  function valuesOfCard(caption, text, brewery, country, place) {
    var values = [caption, brewery, place || '', country, '', '', '', '', '', ''];
    var details = text;
    if (place === null && text !== null) {
      var lineBreak = text.indexOf('\n');
      values[2] = lineBreak < 0 ? text : text.slice(0, lineBreak);
      details = lineBreak < 0 ? null : text.slice(lineBreak + 1);
    }
    if (details !== null) {
      details.split(DETAIL_SEP).forEach(function (value, i) {
        if (i < DETAIL_COLUMNS.length)
          values[DETAIL_COLUMNS[i]] = value;
      });
    }
    return values;
  }

  // A brewery's name and the place of all its cans (null where each card
  // gives its own), from its heading and its two bits in the data: the
  // heading's line below the name, or the name's last one or two words.
  function breweryOfHeading(heading, placeLetters, index) {
    var lineBreak = heading.indexOf('\n');
    var name = lineBreak < 0 ? heading : heading.slice(0, lineBreak);
    var letter = placeLetters ? placeLetters.charAt(Math.floor(index / 3)) : '';
    var state = letter === '' ? 0 : (LETTERS.indexOf(letter) >> (2 * (index % 3))) & 3;
    if (state === PLACE_IN_HEADING)
      return {name: name, place: lineBreak < 0 ? '' : heading.slice(lineBreak + 1)};
    return {name: name, place: state > 0 ? name.split(' ').slice(-state).join(' ') : null};
  }

  return {
    fold: fold, foldSpelledOut: foldSpelledOut, parse: parse, matcher: matcher, matcherOf: matcherOf,
    narrows: narrows, prepare: prepare, prepareAll: prepareAll, joinAll: joinAll, search: search,
    countLine: countLine, searchOfHash: searchOfHash, hashOfSearch: hashOfSearch, valuesOfCard: valuesOfCard,
    breweryOfHeading: breweryOfHeading,
    thousands: thousands, yearOfDate: yearOfDate
  };
})();

if (typeof module !== 'undefined' && module.exports)
  module.exports = Handy;

if (typeof document !== 'undefined') (function () {
  var data = JSON.parse(document.getElementById('daten').textContent);
  var marks = data.marken || null;
  var field = document.getElementById('q');
  var onlyNew = document.getElementById('neu');
  var count = document.getElementById('zahl');
  var missing = document.getElementById('fehl');
  document.getElementById('suche').hidden = false;

  // The page from the top down: countries, lists of cards (each laid out
  // only near the screen), breweries and cans in the order of the cards,
  // each a part with its element and the number of cans it shows, so that
  // a search touches only the elements whose state changes.
  var NO_NAME = '(ohne Angabe)';
  var nameOf = function (heading) { return heading === NO_NAME ? '' : heading; };
  var lands = [];
  var lists = [];
  var listOf = new Map();
  var breweries = [];
  var cans = [];
  var anyNew = false;
  var main = document.querySelector('main');
  for (var land = main.firstElementChild; land; land = land.nextElementSibling) {
    if (land.tagName !== 'DETAILS')
      continue;
    var landPart = {element: land, name: nameOf(land.querySelector('h2').textContent), shown: true,
      index: lands.length};
    lands.push(landPart);
    for (var list = land.querySelector('dl'); list; list = list.nextElementSibling) {
      var listPart = {element: list, land: landPart, shown: true, first: cans.length, firstBrewery: breweries.length,
        index: lists.length};
      lists.push(listPart);
      listOf.set(list, listPart);
      var brewery = null;
      for (var item = list.firstElementChild; item; item = item.nextElementSibling) {
        if (item.tagName === 'DT') {
          var heading = Handy.breweryOfHeading(item.textContent, data.o, breweries.length);
          brewery = {element: item, name: nameOf(heading.name), place: heading.place, land: landPart, shown: true,
            index: breweries.length};
          breweries.push(brewery);
          continue;
        }
        var isNew = item.hasAttribute('data-neu');
        anyNew = anyNew || isNew;
        cans.push({card: item, brewery: brewery, list: listPart, index: cans.length, isNew: isNew});
      }
      listPart.end = cans.length;
      listPart.endBrewery = breweries.length;
    }
  }

  function valuesOf(can) {
    var values = data.x && data.x[can.index];
    if (!values) {
      // The card's text: the caption, and below it the place and the
      // details.
      var card = can.card;
      var own = card.firstChild && card.firstChild.nodeType === 3 ? card.firstChild.data : '';
      var lineBreak = own.indexOf('\n');
      var caption = lineBreak < 0 ? own : own.slice(0, lineBreak);
      var text = lineBreak < 0 ? null : own.slice(lineBreak + 1);
      values = Handy.valuesOfCard(caption, text, can.brewery.name, can.brewery.land.name, can.brewery.place);
    }
    if (marks) {
      var mark = marks.dosen ? marks.dosen[can.card.getAttribute('data-dose')] : null;
      values = values.concat([mark ? String(mark[0] || '') : '']);
    }
    return values;
  }

  // Reads the cans not yet read and folds all that are not yet folded, at
  // once.
  var read = 0;
  var valuesRead = [];
  var joined = null;
  var allFolded = false;
  function foldAll() {
    if (allFolded)
      return;
    while (read < cans.length)
      valuesRead.push(valuesOf(cans[read++]));
    joined = Handy.joinAll(Handy.prepareAll(valuesRead));
    valuesRead = null;
    allFolded = true;
    document.documentElement.setAttribute('data-gefaltet', '');
  }

  function showMark(card, mark) {
    var badge = document.createElement('span');
    badge.className = 'marke';
    var parts = [mark[0]];
    if (mark[1] !== undefined && mark[1] !== null && mark[1] !== '' && Number(mark[1]) !== 1)
      parts.push(mark[1] + '\u00d7');
    if (mark[2])
      parts.push(mark[2]);
    badge.textContent = parts.filter(function (p) { return p !== '' && p !== undefined && p !== null; }).join(' ');
    card.appendChild(badge);
    if (mark[3]) {
      var note = document.createElement('p');
      note.className = 'notiz';
      note.textContent = mark[3];
      card.appendChild(note);
    }
  }

  if (marks && marks.dosen) {
    cans.forEach(function (can) {
      var mark = marks.dosen[can.card.getAttribute('data-dose')];
      if (mark)
        showMark(can.card, mark);
    });
  }
  if (anyNew)
    document.getElementById('nurneu').hidden = false;
  if (marks && marks.fehl) {
    missing.hidden = false;
    missing.addEventListener('click', function () {
      field.value = 'status:"' + marks.fehl + '"';
      apply(true);
    });
  }

  // What the cans were last tried against, and the numbers of the cans it
  // found. Per can whether it is to be shown and whether its card is; per
  // part how many of its cans are to be shown.
  var appliedTerms = null;
  var appliedNew = false;
  var everyCan = cans.map(function (can) { return can.index; });
  var found = everyCan;
  var wanted = new Uint8Array(cans.length).fill(1);
  var cardShown = new Uint8Array(cans.length).fill(1);
  var landCount = new Int32Array(lands.length);
  var listCount = new Int32Array(lists.length);
  var breweryCount = new Int32Array(breweries.length);
  var breweryOf = Int32Array.from(cans, function (can) { return can.brewery.index; });
  var listOfCan = Int32Array.from(cans, function (can) { return can.list.index; });
  var landOf = Int32Array.from(cans, function (can) { return can.list.land.index; });

  function setShown(part, show) {
    if (part.shown !== show) {
      part.element.hidden = !show;
      part.shown = show;
    }
  }

  // The cards of a list follow the state of their cans: a brewery's
  // heading and its cards are siblings, each shown by its own state.
  function settle(part) {
    unsettled.delete(part);
    for (var b = part.firstBrewery; b < part.endBrewery; ++b)
      setShown(breweries[b], breweryCount[b] > 0);
    for (var c = part.first; c < part.end; ++c) {
      if (wanted[c] !== cardShown[c]) {
        cans[c].card.hidden = wanted[c] === 0;
        cardShown[c] = wanted[c];
      }
    }
  }

  // More cans than a phone shows at once.
  var SCREEN_CANS = 40;
  // The lists whose cards may not follow their cans' state yet (a hidden
  // list keeps its cards as they were), and those near the screen.
  var unsettled = new Set();
  var near = new Set();
  var settling = false;
  var idle = window.requestIdleCallback || function (work) {
    return setTimeout(function () { work({timeRemaining: function () { return 8; }}); }, 0);
  };
  // A few lists at a time, so that a key pressed meanwhile waits for no
  // more than a slice.
  function settleSome(deadline) {
    var until = performance.now() + 8;
    var order = Array.from(unsettled).filter(function (part) { return part.shown; })
      .sort(function (a, b) { return a.index - b.index; });
    for (var i = 0; i < order.length && deadline.timeRemaining() > 1 && performance.now() < until; ++i)
      settle(order[i]);
    var left = Array.from(unsettled).some(function (part) { return part.shown; });
    if (left) {
      idle(settleSome);
    } else {
      settling = false;
      document.documentElement.removeAttribute('data-folgt');
    }
  }
  // The first slice waits until the key's result is on the screen.
  var SETTLE_PAUSE = 100;
  // While far lists still follow, the page says so on its root element,
  // so that a reader of the whole result can wait for it.
  function settleLater() {
    if (settling || unsettled.size === 0)
      return;
    settling = true;
    document.documentElement.setAttribute('data-folgt', '');
    setTimeout(function () { idle(settleSome); }, SETTLE_PAUSE);
  }
  if (window.IntersectionObserver) {
    var observer = new IntersectionObserver(function (entries) {
      entries.forEach(function (entry) {
        var part = listOf.get(entry.target);
        if (!entry.isIntersecting) {
          near.delete(part);
          return;
        }
        near.add(part);
        if (unsettled.has(part) && part.shown)
          settle(part);
      });
    }, {rootMargin: '100% 0px'});
    lists.forEach(function (part) { observer.observe(part.element); });
  }

  var ADDRESS_PAUSE = 300;
  var addressTimer = 0;

  function apply(updateAddress) {
    var text = field.value;
    var terms = Handy.parse(text, marks !== null);
    if (terms.length > 0)
      foldAll();
    var wantsNew = onlyNew.checked;
    // Typed longer, the text is tried on the cans found before only.
    var tried = wantsNew === appliedNew && Handy.narrows(terms, appliedTerms) ? found : everyCan;
    if (wantsNew && tried === everyCan)
      tried = everyCan.filter(function (c) { return cans[c].isNew; });
    appliedTerms = terms;
    appliedNew = wantsNew;
    found = terms.length > 0 ? Handy.search(terms, joined, tried) : tried;
    wanted.fill(0);
    landCount.fill(0);
    listCount.fill(0);
    breweryCount.fill(0);
    for (var i = 0; i < found.length; ++i) {
      var c = found[i];
      wanted[c] = 1;
      ++breweryCount[breweryOf[c]];
      ++listCount[listOfCan[c]];
      ++landCount[landOf[c]];
    }
    // A list none of whose cans is shown is hidden whole, and so is a
    // country. The cards of the lists on the screen follow at once, from
    // the first of them on until more cans than fit on it are shown; the
    // others while the page waits, or as they come near the screen.
    lands.forEach(function (part) { setShown(part, landCount[part.index] > 0); });
    var first = lists.length;
    near.forEach(function (part) { first = Math.min(first, part.index); });
    if (first === lists.length)
      first = 0;
    var onScreen = 0;
    lists.forEach(function (part) {
      var shows = listCount[part.index];
      setShown(part, shows > 0);
      if (shows > 0 && (near.has(part) || (part.index >= first && onScreen < SCREEN_CANS))) {
        settle(part);
        onScreen += part.index >= first ? shows : 0;
      } else {
        unsettled.add(part);
      }
    });
    settleLater();
    var shown = found.length;
    count.textContent = Handy.countLine(shown, cans.length, wantsNew, terms.length > 0);
    if (updateAddress) {
      // Replacing the address takes a browser longer than the search:
      // it follows once typing pauses.
      clearTimeout(addressTimer);
      addressTimer = setTimeout(function () {
        var hash = Handy.hashOfSearch(text);
        if (hash !== location.hash && !(hash === '' && Handy.searchOfHash(location.hash) === null))
          history.replaceState(null, '', hash === '' ? location.pathname + location.search : hash);
      }, ADDRESS_PAUSE);
    }
  }

  function fromAddress() {
    var text = Handy.searchOfHash(location.hash);
    if (text === null)
      return false;
    clearTimeout(addressTimer);
    field.value = text;
    apply(false);
    return true;
  }

  field.addEventListener('input', function () { apply(true); });
  onlyNew.addEventListener('change', function () { apply(false); });
  window.addEventListener('hashchange', fromAddress);
  // A printout holds every card shown, the far ones brought in line first.
  window.addEventListener('beforeprint', function () {
    document.querySelectorAll('details').forEach(function (d) { d.open = true; });
    Array.from(unsettled).forEach(function (part) {
      if (part.shown)
        settle(part);
    });
  });
  if (!fromAddress())
    count.textContent = Handy.countLine(cans.length, cans.length, false, false);
  // The cans are read from their cards, a slice at a time, while the page
  // waits for the first key, then folded all at once; a search before that
  // does what is left itself.
  var later = window.requestIdleCallback || function (work) {
    return setTimeout(function () { work({timeRemaining: function () { return 8; }}); }, 0);
  };
  later(function readSome(idle) {
    if (allFolded)
      return;
    while (read < cans.length && idle.timeRemaining() > 1)
      valuesRead.push(valuesOf(cans[read++]));
    later(read < cans.length ? readSome : foldAll);
  });
  document.documentElement.setAttribute('data-bereit', '');
  if (window.performance && performance.mark)
    performance.mark('bereit');
})();
