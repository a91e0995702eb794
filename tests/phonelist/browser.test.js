'use strict';
// The phone list in a real browser: Debian's chromium, headless, on a
// closed network, driven by puppeteer-core (which never downloads one).
// KV_CONVERT names the converter that writes the pages; KV_SCREENSHOTS, if
// set, a folder for the pictures at 360 x 740.
const test = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const puppeteer = require('puppeteer-core');
const {listFile} = require('./listfile.js');
const table = require('../filtercases.json');

const converter = process.env.KV_CONVERT;
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kvhandy-'));

function phoneList(name, cans, args = []) {
  const list = path.join(folder, name + '.txt');
  const page = path.join(folder, name + '.html');
  fs.writeFileSync(list, listFile(cans));
  execFileSync(converter, ['-f', 'handy', ...args, '-o', page, list]);
  return pathToFileURL(page).href;
}

let browser;
test.before(async () => {
  assert.ok(converter, 'KV_CONVERT names the converter');
  browser = await puppeteer.launch({
    executablePath: process.env.KV_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-dev-shm-usage'],
  });
});
test.after(async () => {
  if (browser)
    await browser.close();
  fs.rmSync(folder, {recursive: true, force: true});
});

// A page of the list at 360 x 740 that tells every request other than the
// file itself, and every console error, and lets none of them out.
async function openPage(url, {javaScript = true, dark = false} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width: 360, height: 740, deviceScaleFactor: 1});
  await page.setJavaScriptEnabled(javaScript);
  await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: dark ? 'dark' : 'light'}]);
  const outside = [];
  const errors = [];
  await page.setRequestInterception(true);
  const file = url.split('#')[0];
  page.on('request', (request) => {
    if (request.url().split('#')[0] === file) {
      request.continue();
    } else {
      outside.push(request.url());
      request.abort();
    }
  });
  page.on('console', (message) => {
    if (message.type() === 'error')
      errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url, {waitUntil: 'load'});
  if (javaScript)
    await page.waitForSelector('html[data-bereit]');
  return {page, outside, errors};
}

// The cans shown once the far lists have followed the search too.
async function shownCans(page) {
  await page.waitForFunction(() => !document.documentElement.hasAttribute('data-folgt'));
  return page.$$eval('dd[data-dose]', (cards) => cards.filter((card) => card.offsetParent !== null)
    .map((card) => Number(card.getAttribute('data-dose'))).sort((a, b) => a - b));
}

test('the shared filter cases find the same cans as the window', async () => {
  const url = phoneList('faelle', table.cans);
  const {page, outside, errors} = await openPage(url);
  for (const {filter, cans} of table.cases) {
    await page.$eval('#q', (field, text) => {
      field.value = text;
      field.dispatchEvent(new Event('input'));
    }, filter);
    assert.deepEqual(await shownCans(page), cans, filter);
    assert.equal(await page.$eval('#zahl', (line) => line.textContent),
      filter === '' ? '10 Dosen' : `${cans.length} von 10 Dosen`, filter);
  }
  assert.deepEqual(outside, []);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a long list: the cards off the screen follow the search soon after, and as they come near', async () => {
  // Six hundred cans, two in three of them a Pils, in lists of their own
  // far below the screen.
  const cans = Array.from({length: 600}, (_, i) => [i % 3 === 0 ? `Export ${i + 1}` : `Pils ${i + 1}`,
    `Brauerei ${Math.floor(i / 2)}`, 'Ort', 'Deutschland', '', '', '', String(i + 1), '', '']);
  const url = phoneList('lang', cans);
  const {page, errors} = await openPage(url);
  const pils = cans.flatMap((values, i) => (values[0].startsWith('Pils') ? [i + 1] : []));
  const notPils = (cards) => cards.filter((dose) => !cans[dose - 1][0].startsWith('Pils'));
  await page.$eval('#q', (field) => { field.value = 'pils'; field.dispatchEvent(new Event('input')); });
  assert.equal(await page.$eval('#zahl', (line) => line.textContent), '400 von 600 Dosen');
  // The first cards at once.
  const first = await page.$$eval('dd[data-dose]', (cards) => cards.slice(0, 30)
    .filter((card) => card.offsetParent !== null).map((card) => Number(card.getAttribute('data-dose'))));
  assert.deepEqual(notPils(first), []);
  await page.waitForFunction((n) => document.querySelectorAll('dd[data-dose]:not([hidden])').length === n, {},
    pils.length);
  assert.deepEqual(await shownCans(page), pils);
  // Typed on and back: the lists far below follow again, at once when the
  // page is printed.
  const exports = cans.flatMap((values, i) => (values[0].startsWith('Export') ? [i + 1] : []));
  await page.$eval('#q', (field) => { field.value = 'pils 59'; field.dispatchEvent(new Event('input')); });
  assert.deepEqual(await page.evaluate(() => {
    const field = document.getElementById('q');
    field.value = 'export';
    field.dispatchEvent(new Event('input'));
    window.dispatchEvent(new Event('beforeprint'));
    return Array.from(document.querySelectorAll('dd[data-dose]:not([hidden])'), (card) => Number(card.dataset.dose))
      .sort((a, b) => a - b);
  }), exports);
  await page.$eval('#q', (field) => { field.value = 'pils'; field.dispatchEvent(new Event('input')); });
  await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
  await page.waitForFunction((n) => document.querySelectorAll('dd[data-dose]:not([hidden])').length === n, {},
    pils.length);
  assert.deepEqual(await shownCans(page), pils);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the address holds the search, and typing updates it', async () => {
  const url = phoneList('adresse', table.cans);
  const {page} = await openPage(url + '#suche=land%3Aoesterreich');
  assert.equal(await page.$eval('#q', (field) => field.value), 'land:oesterreich');
  assert.deepEqual(await shownCans(page), [3, 4, 7]);
  assert.equal(await page.$eval('#zahl', (line) => line.textContent), '3 von 10 Dosen');
  await page.click('#q', {clickCount: 3});
  await page.keyboard.type('maerzen');
  assert.deepEqual(await shownCans(page), [1, 2]);
  await page.waitForFunction(() => location.hash === '#suche=maerzen');
  // A bookmark of another search, opened on the same page.
  await page.evaluate(() => { location.hash = '#suche=' + encodeURIComponent('ort:"münchen"'); });
  await page.waitForFunction(() => document.getElementById('q').value === 'ort:"münchen"');
  assert.deepEqual(await shownCans(page), [1]);
  await page.close();
});

test('without JavaScript every can is there, grouped by country and brewery', async () => {
  const url = phoneList('ohnejs', table.cans);
  const {page, outside} = await openPage(url, {javaScript: false});
  const cards = await page.$$eval('dd[data-dose]', (all) => all.map((card) => ({
    dose: Number(card.getAttribute('data-dose')),
    visible: card.offsetParent !== null,
    land: card.closest('details').querySelector('h2').textContent,
    brewery: (() => {
      let heading = card;
      while (heading.tagName !== 'DT')
        heading = heading.previousElementSibling;
      return heading.textContent.split('\n')[0];
    })(),
    caption: card.firstChild.textContent.split('\n')[0],
    bold: Number(getComputedStyle(card).fontWeight) >= 600,
  })));
  assert.deepEqual(cards.map((card) => card.dose).sort((a, b) => a - b), table.cans.map((_, i) => i + 1));
  for (const card of cards) {
    const values = table.cans[card.dose - 1];
    assert.ok(card.visible, `can ${card.dose} is shown`);
    assert.equal(card.caption, values[0]);
    assert.ok(card.bold, `the caption of can ${card.dose} is bold`);
    // A group without a name says so.
    assert.equal(card.brewery, values[1] || '(ohne Angabe)');
    assert.equal(card.land, values[3] || '(ohne Angabe)');
  }
  // The search needs the script: without it the page does not offer it.
  assert.equal(await page.$eval('#suche', (bar) => bar.offsetParent), null);
  assert.match(await page.$eval('header', (top) => top.textContent), /Ausgabe 01\.12\.2026 · 10 Dosen · geschrieben am/);
  assert.deepEqual(outside, []);
  await page.close();
});

test('nothing is fetched, and the policy allows nothing outside the file', async () => {
  const url = phoneList('netz', table.cans);
  const {page, outside, errors} = await openPage(url);
  const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content);
  assert.match(policy, /(^|;)\s*default-src 'none'/);
  assert.doesNotMatch(policy, /unsafe-inline|unsafe-eval|https?:|\*/);
  // Every element that could fetch is absent; links only jump within.
  assert.equal(await page.$$eval('img,link,iframe,object,embed,audio,video,source,script[src]', (e) => e.length), 0);
  assert.ok(await page.$$eval('a[href]', (links) => links.every((a) => a.getAttribute('href').startsWith('#'))));
  await page.$eval('#q', (field) => { field.value = 'bier'; field.dispatchEvent(new Event('input')); });
  assert.deepEqual(outside, []);
  assert.deepEqual(errors, []);
  await page.close();
});

test('values are text: markup, quotes, script ends, separators and Windows-1252 characters', async () => {
  const values = [
    '<b>fett</b> & <i>',
    '"Anführung" \'Apostroph\'',
    '</script><script>',
    'a\u2028b\u2029c',
    '€ „Zitat“ ‚x‘ – Œ',
    '<!-- ]]> -->',
    'x · y',
    'Tab\there',
    'a; b;',
    'a|b|',
  ];
  // Each value in the caption, the brewery and the extra information.
  const cans = values.map((value, i) => [value, value, 'Ort', 'Land', '', '', '', String(i + 1), '', value]);
  const url = phoneList('escape', cans);
  const {page, outside, errors} = await openPage(url);
  let dialogs = 0;
  page.on('dialog', async (dialog) => { ++dialogs; await dialog.dismiss(); });
  const cards = await page.$$eval('dd[data-dose]', (all) => all.map((card) => {
    let heading = card;
    while (heading.tagName !== 'DT')
      heading = heading.previousElementSibling;
    return {
      dose: Number(card.getAttribute('data-dose')),
      caption: card.firstChild.textContent.split('\n')[0],
      elements: card.querySelectorAll('*').length,
      brewery: heading.textContent.split('\n')[0],
      text: card.textContent,
    };
  }));
  assert.equal(cards.length, values.length);
  for (const card of cards) {
    const value = values[card.dose - 1];
    assert.equal(card.caption, value);
    assert.equal(card.brewery, value);
    assert.ok(card.text.includes(value) || /[\t]/.test(value), `${value} as text`);
    assert.ok(card.elements <= 3, `${value} makes no elements`);
  }
  // The script reads every value back: each is found by its own words.
  const found = async (text) => {
    await page.$eval('#q', (field, t) => { field.value = t; field.dispatchEvent(new Event('input')); }, text);
    return shownCans(page);
  };
  assert.deepEqual(await found('"</script><script>"'), [3]);
  assert.deepEqual(await found('zusatz:"x · y"'), [7]);
  assert.deepEqual(await found('„zitat“'), [5]);
  assert.deepEqual(await found('bezeichnung:"<b>fett</b> & <i>"'), [1]);
  assert.deepEqual(await found('"Tab\there"'), [8]);
  assert.deepEqual(await found('zusatz:"a; b;"'), [9]);
  assert.deepEqual(await found('bezeichnung:"a|b|" zusatz:"a|b|"'), [10]);
  assert.equal(dialogs, 0);
  assert.deepEqual(outside, []);
  assert.deepEqual(errors, []);
  await page.close();
});

test("a place said once in a brewery's heading is each of its cans' place", async () => {
  // The place as the name's last word or two, on its own line, on each
  // card where the cans differ, and none.
  const cans = [
    ['Alt', 'Brauhaus Bad Ems', 'Bad Ems', 'DE'], ['Kölsch', 'Brauhaus Bad Ems', 'Bad Ems', 'DE', '1.2.03'],
    ['Pils', 'Brauerei Nord, Kiel', 'Kiel', 'DE', '', '', '', '3'], ['Bock', 'Brauerei Nord', 'Ems', 'DE'],
    ['Export', 'Brauerei Nord', '', 'DE', '', '', 'Onkel'], ['Weizen', 'Adler', 'Ems', 'DE'],
    ['Lager', 'Adler', 'Ems', 'AT'], ['Stout', 'Liffey', '', 'IE', '', '', '', '8'],
  ].map((values) => values.concat(Array(10 - values.length).fill('')));
  const {page, errors} = await openPage(phoneList('orte', cans));
  const found = async (text) => {
    await page.$eval('#q', (field, t) => { field.value = t; field.dispatchEvent(new Event('input')); }, text);
    return shownCans(page);
  };
  for (const place of ['Bad Ems', 'Kiel', 'Ems', ''])
    assert.deepEqual(await found(`ort:"${place}"`), cans.flatMap((values, i) => (values[2] === place ? [i + 1] : [])), place);
  assert.deepEqual(await found('sponsor:onkel'), [5]);
  assert.deepEqual(await found('inv:8 ort:""'), [8]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('at 360 x 740 nothing runs off the side, light or dark, with or without script', async () => {
  const cans = table.cans.concat([[
    'Ein sehr langer Name einer Dose', 'Brauerei mit einem langen Namen', 'Irgendwo-am-Berg', 'Deutschland',
    '31.12.2029', '12.2019', 'Ein sehr langer Sponsor', '123456', 'Karton 123456789', 'Zusatzinformation lang']]);
  // Two of them new, as the window writes a list compared with an older one.
  const file = new URL(phoneList('breite', cans)).pathname;
  fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replace(/<dd data-dose=(1|11)>/g, '<dd data-dose=$1 data-neu>'));
  const url = pathToFileURL(file).href;
  for (const javaScript of [true, false]) {
    for (const dark of [false, true]) {
      const {page} = await openPage(url, {javaScript, dark});
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(width <= 360, `${width} px wide (${javaScript ? 'script' : 'no script'}, ${dark ? 'dark' : 'light'})`);
      const smallest = await page.$$eval('dd, dd *, dt, summary, #q, label, button, nav a', (all) => Math.min(
        ...all.filter((e) => e.offsetParent !== null).map((e) => parseFloat(getComputedStyle(e).fontSize))));
      assert.ok(smallest >= 13, `text of ${smallest} px`);
      const targets = await page.$$eval('summary, #q, label, button, nav a', (all) => all
        .filter((e) => e.offsetParent !== null).map((e) => e.getBoundingClientRect().height));
      assert.ok(targets.every((h) => h >= 44), `tap targets ${Math.min(...targets)} px high`);
      if (process.env.KV_SCREENSHOTS) {
        fs.mkdirSync(process.env.KV_SCREENSHOTS, {recursive: true});
        await page.screenshot({path: path.join(process.env.KV_SCREENSHOTS,
          `handy-${javaScript ? 'js' : 'ohne-js'}-${dark ? 'dunkel' : 'hell'}.png`)});
      }
      await page.close();
    }
  }
});

test('new cans carry "neu", and "Nur neue" shows them alone', async () => {
  const older = writeOlder(table.cans.slice(0, 8));
  const url = phoneList('neu', table.cans, ['--new-since', older]);
  const {page} = await openPage(url);
  assert.deepEqual(await page.$$eval('dd[data-neu]', (all) => all.map((c) => Number(c.getAttribute('data-dose')))
    .sort((a, b) => a - b)), [9, 10]);
  // --new-since writes the new cans only; both carry the sign.
  assert.deepEqual(await shownCans(page), [9, 10]);
  await page.close();

  const whole = phoneList('ganz', table.cans);
  const plain = await openPage(whole);
  assert.equal(await plain.page.$eval('#nurneu', (label) => label.hidden), true);
  await plain.page.close();

  // The window writes every can shown, the new ones marked: two of ten here.
  const file = new URL(whole).pathname;
  const marked = fs.readFileSync(file, 'utf8').replace(/<dd data-dose=(3|7)>/g, '<dd data-dose=$1 data-neu>');
  fs.writeFileSync(path.join(folder, 'markiert.html'), marked);
  const {page: both} = await openPage(pathToFileURL(path.join(folder, 'markiert.html')).href);
  assert.deepEqual(await shownCans(both), table.cans.map((_, i) => i + 1));
  await both.click('#neu');
  assert.deepEqual(await shownCans(both), [3, 7]);
  assert.equal(await both.$eval('#zahl', (line) => line.textContent), '2 neue von 10 Dosen');
  await both.type('#q', 'pils');
  assert.deepEqual(await shownCans(both), [7]);
  await both.close();
});

test('the converter hands the marks of its database to the page, whose status: finds what the window finds',
  async () => {
    // The marks go in as the window's import takes them: ten values, status,
    // number, grade, note, without a can.
    const columns = ['Bierbezeichnung', 'Brauerei', 'Herkunftsort', 'Herkunftsland', 'MHD', 'Anschaffung',
      'Sponsor', 'Inv.Nr.', 'Aufbewahrung', 'Zusatzinformationen'];
    const rows = [[0, 'Habe', '', '1-', 'Delle'], [2, 'Suche', '', '', ''], [4, 'Doppelt', '2', '', ''],
      [5, 'Suche', '', '', ''], [7, '', '', '2', '']];
    const quoted = (fields) => fields.map((f) => `"${String(f).replace(/"/g, '""')}"`).join(',') + '\r\n';
    const csv = path.join(folder, 'marken.csv');
    fs.writeFileSync(csv, '\ufeff' + quoted([...columns, 'Status', 'Anzahl', 'Zustand', 'Notiz', 'Ohne Dose'])
      + rows.map(([can, ...mark]) => quoted([...table.cans[can], ...mark, ''])).join(''));
    const list = path.join(folder, 'markiert.txt');
    fs.writeFileSync(list, listFile(table.cans));
    const database = path.join(folder, 'marken.sqlite');
    execFileSync(converter, ['--marks', database, '--import-marks', csv, list]);
    const url = phoneList('markiert', table.cans, ['--marks', database]);
    const {page, errors} = await openPage(url);
    for (const filter of ['status:habe', 'status:suche', 'status:doppelt', 'status:""', '-status:suche -status:""']) {
      const written = path.join(folder, 'gefiltert.html');
      execFileSync(converter, ['-f', 'handy', '--marks', database, '-F', filter, '-o', written, list]);
      const window = [...fs.readFileSync(written, 'utf8').matchAll(/<dd data-dose=(\d+)/g)]
        .map((match) => Number(match[1])).sort((a, b) => a - b);
      await page.$eval('#q', (field, text) => { field.value = text; field.dispatchEvent(new Event('input')); }, filter);
      assert.deepEqual(await shownCans(page), window, filter);
      assert.ok(window.length > 0 && window.length < table.cans.length, filter);
    }
    await page.click('#fehl');
    assert.deepEqual(await shownCans(page), [3, 6]);
    assert.deepEqual(errors, []);
    await page.close();
  });

function writeOlder(cans) {
  const older = path.join(folder, `aelter-${cans.length}.txt`);
  fs.writeFileSync(older, listFile(cans, '01.11.2026'));
  return older;
}

test('marks in the data show as badges, answer status: and make the "Fehlliste"', async () => {
  // The marks as the writer hands them to the page: per can status, count,
  // grade and note, and which status the "Fehlliste" shows.
  const file = new URL(phoneList('marken', table.cans)).pathname;
  const marks = {fehl: 'suche', dosen: {1: ['habe', 2, '1-', 'Delle <links>'], 3: ['suche'], 9: ['tausche', 1]}};
  fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replace('{"o":"',
    `{"marken":${JSON.stringify(marks).replace(/</g, '\\u003c')},"o":"`));
  const {page, errors} = await openPage(pathToFileURL(file).href);
  const badges = await page.$$eval('.marke', (all) => all.map((badge) => [
    Number(badge.closest('dd').getAttribute('data-dose')), badge.textContent]).sort((a, b) => a[0] - b[0]));
  assert.deepEqual(badges, [[1, 'habe 2× 1-'], [3, 'suche'], [9, 'tausche']]);
  assert.equal(await page.$eval('dd[data-dose="1"] .notiz', (note) => note.textContent), 'Delle <links>');
  const found = async (text) => {
    await page.$eval('#q', (field, t) => { field.value = t; field.dispatchEvent(new Event('input')); }, text);
    return shownCans(page);
  };
  assert.deepEqual(await found('status:habe'), [1]);
  assert.deepEqual(await found('-status:""'), [1, 3, 9]);
  assert.deepEqual(await found('status:tausche land:""'), [9]);
  await found('');
  await page.click('#fehl');
  assert.deepEqual(await shownCans(page), [3]);
  assert.equal(await page.$eval('#q', (field) => field.value), 'status:"suche"');
  assert.deepEqual(errors, []);
  await page.close();
});
