// Kept games carried by the page (web/page/share.js): the recording a link
// carries, its line in a desktop file, the link made for it, how a link is
// passed on (share sheet, clipboard, or shown), and files that are refused
// before they are read.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { linkFor, maxRecordingBytes, passOn, readRecordingFile, recordingLineOf, watchTextOf } from
  "../../../web/page/share.js";

const line = "bigtop2.2.A.123.0.m.64.255.40.9000.500.480.0a1b2c3d.AbC-_xy";

describe("the recording a page address carries", () => {
  const cases = [
    ["no fragment", "", null],
    ["another fragment", "#play", null],
    ["the mark inside another fragment", "#x#watch=" + line, null],
    ["a recording", "#watch=" + line, line],
    ["an empty recording (refused later by the game)", "#watch=", ""],
    ["escaped by a share target", "#watch=" + line.replace(/\./g, "%2E"), line],
    ["a broken escape, taken as it stands", "#watch=bigtop1%E0%A4%A", "bigtop1%E0%A4%A"],
  ];
  for (const [name, hash, expected] of cases) {
    test(name, () => assert.equal(watchTextOf(hash), expected));
  }
});

describe("a recording's line in a text", () => {
  const cases = [
    ["a desktop file", "# Big Top Bounce recording: 40 in Game A, 0:09 played (check it)\n" + line + "\n", line],
    ["a file with Windows line ends", "# a note\r\n" + line + "\r\n", line],
    ["the bare text", line, line],
    ["no recording at all: the text, for the game to refuse", "  hello\n", "hello"],
  ];
  for (const [name, text, expected] of cases) {
    test(name, () => assert.equal(recordingLineOf(text), expected));
  }
});

describe("the link for a recording", () => {
  const cases = [
    ["the page's own address", "https://example.org/bigtop/", "https://example.org/bigtop/#watch=" + line],
    ["an address with a query", "https://example.org/?utm=x", "https://example.org/?utm=x#watch=" + line],
    ["a link already watching another game", "https://example.org/#watch=bigtop1.old",
      "https://example.org/#watch=" + line],
  ];
  for (const [name, address, expected] of cases) {
    test(name, () => {
      const link = linkFor(address, line);
      assert.equal(link, expected);
      assert.equal(watchTextOf(new URL(link).hash), line, "the link carries the recording back");
    });
  }
});

describe("passing a link on", () => {
  const link = "https://example.org/#watch=" + line;
  const refused = (name) => () => Promise.reject(Object.assign(new Error(name), { name }));
  // Each case: the device's navigator, what comes of it, and where the link went.
  const cases = [
    ["a share sheet", { share: true }, "shared", ["share"]],
    ["a share sheet the player closes", { share: refused("AbortError") }, "cancelled", ["share"]],
    ["a share sheet that fails, then the clipboard", { share: refused("NotAllowedError"), clipboard: true }, "copied",
      ["share", "clipboard"]],
    ["a share sheet that cannot take a link, then the clipboard", { share: true, canShare: false, clipboard: true },
      "copied", ["clipboard"]],
    ["no share sheet: the clipboard", { clipboard: true }, "copied", ["clipboard"]],
    ["a clipboard without permission: shown", { clipboard: refused("NotAllowedError") }, "shown", ["clipboard"]],
    ["neither: shown", {}, "shown", []],
  ];
  for (const [name, device, expected, reached] of cases) {
    test(name, async () => {
      const went = [];
      const nav = {};
      if (device.share) {
        nav.share = (data) => {
          went.push("share");
          assert.deepEqual(data, { title: "a game", url: link });
          return device.share === true ? Promise.resolve() : device.share();
        };
      }
      if (device.canShare !== undefined) nav.canShare = () => device.canShare;
      if (device.clipboard) {
        nav.clipboard = { writeText: (text) => {
          went.push("clipboard");
          assert.equal(text, link);
          return device.clipboard === true ? Promise.resolve() : device.clipboard();
        } };
      }
      assert.equal(await passOn(nav, link, "a game"), expected);
      assert.deepEqual(went, reached);
    });
  }
});

describe("a file opened or dropped", () => {
  const file = (size, text) => ({ size, text });
  test("read when it can be a recording", async () => {
    assert.deepEqual(await readRecordingFile(file(100, () => Promise.resolve(line))), { text: line });
    assert.deepEqual(await readRecordingFile(file(maxRecordingBytes, () => Promise.resolve("x"))), { text: "x" });
  });
  test("too big: refused unread", async () => {
    const read = await readRecordingFile(file(maxRecordingBytes + 1, () => assert.fail("read")));
    assert.match(read.problem, /too big/);
  });
  test("unreadable, or none", async () => {
    assert.match((await readRecordingFile(file(10, () => Promise.reject(new Error("gone"))))).problem, /cannot be read/);
    assert.match((await readRecordingFile(null)).problem, /no file/);
  });
});
