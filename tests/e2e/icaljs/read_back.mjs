// Reads a vCard export of the end-to-end tests with ical.js, the parser of Thunderbird's address book, and
// checks what it shows. Usage: node read_back.mjs three|placed|names FILE. Exit code 0 when all match.
import { readFileSync } from 'node:fs';
import ICAL from 'ical.js';

const [mode, file] = process.argv.slice(2);

function fail(message) {
  console.error(message);
  process.exit(1);
}
function check(got, want, what) {
  if (JSON.stringify(got) !== JSON.stringify(want)) fail(`${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
}

const parsed = ICAL.parse(readFileSync(file, 'utf8'));
const cards = (Array.isArray(parsed[0]) ? parsed : [parsed]).map((j) => new ICAL.Component(j));
const byName = new Map(cards.map((c) => [c.getFirstPropertyValue('fn'), c]));
const card = (name) => byName.get(name) || fail(`no card for ${name}; names: ${[...byName.keys()].join(' | ')}`);
const text = (c, p) => {
  const v = c.getFirstPropertyValue(p);
  return v === null ? null : String(v);
};

if (mode === 'three') {
  // The three contacts the test imported: 姓名, 备注, 家庭地址, 邮政编码, and the NOTE (其他 and its labelled lines).
  const three = [
    ['张三', '小张', '北京市某路1号', '100080', '第一行\n 第二行 \n年龄：28\n性别：男\n腾讯QQ：10001'],
    ['李四', 'say "hi"', '上海市某路2号; 3楼', '200030', '年龄：35\n性别：女'],
    ['王五', null, null, null, 'a\\b;c,d'],
  ];
  check(cards.length, 3, 'cards');
  for (const [name, nickname, street, code, note] of three) {
    const c = card(name);
    check(text(c, 'nickname'), nickname, `${name} NICKNAME`);
    check(text(c, 'note'), note, `${name} NOTE`);
    const adr = c.getFirstPropertyValue('adr');
    if (street !== null) {
      check(adr[2], street, `${name} ADR street`);
      check(adr[5], code, `${name} ADR code`);
    }
  }
} else if (mode === 'placed') {
  const c = card('Ann Lee');
  check(text(c, 'bday'), '1990-01-15', 'BDAY');
  check(text(c, 'org'), 'Example Co', 'ORG');
  check(text(c, 'title'), 'Engineer', 'TITLE');
  check(text(c, 'url'), 'http://example.org/ann', 'URL');
  const adrs = c.getAllProperties('adr').map((p) => p.getFirstValue());
  check(adrs.length, 2, 'addresses');
  check([adrs[0][2], adrs[0][5]], ['1600 Amphitheatre Pkwy, Mountain View, CA, USA', '94043'], 'home ADR');
  check(adrs[1][2], '1 Main St, Springfield, IL 62701, USA', 'second ADR');
  check(text(c, 'tel'), '+1 650 253 0000', 'TEL');
} else if (mode === 'names') {
  // Names GBK lacks (Names_e2e), each with its number and a note beyond the BMP.
  const names = ['刘\u4DAE', '\u{2000B}一', '妈妈\u2764\uFE0F', '\uAE40\uBBFC\uC900', 'KMS Au\u00DFenstelle', '\u0100小'];
  check([...byName.keys()].sort(), [...names].sort(), 'names');
  for (const name of names) {
    const c = card(name);
    check(text(c, 'tel'), '138-0000-0001', `${name} TEL`);
    check(text(c, 'note'), '第一行\n\u{1F3B8}', `${name} NOTE`);
  }
} else {
  fail(`unknown mode ${mode}`);
}
console.log(`read back by ical.js: ${mode} ok`);
