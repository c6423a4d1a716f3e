// An exercise of many text objects, as many as an exercise holds: its page,
// opened in Chromium, gives every text object its own frame, inside the
// object the learner drags, whose file is beside the page and which shows
// that object's text.
//
//   node exercise_text_frames_test.mjs           the page of exercise_page_fixture --texts
//   node exercise_text_frames_test.mjs editor    the page an author made through the windows,
//                                                 of names made to collide or to break the page
//                                                 (the exercise scenario test leaves it in
//                                                 test-output/scenario/exercise_texts_page.json)
//
// The screenshot lands in test-output/browser/exercise/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import { launchBrowser, openPage, outputDir, runDriver, tempFolder } from './harness.mjs';

const editor = process.argv[2] === 'editor';
const count = 24;
let work, browser;

after(async () => {
    if (browser) await browser.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

// The page and the text each object shows, in the order of its rows.
function madePage() {
    if (editor) {
        const handoff = JSON.parse(
            fs.readFileSync(path.join(outputDir('scenario'), 'exercise_texts_page.json'), 'utf8'),
        );
        return { pagePath: handoff.page, texts: handoff.texts };
    }
    work = tempFolder('vellumo-text-frames-');
    const project = runDriver('exercise_page_fixture', [work, '--texts', String(count)]);
    const texts = [...Array(count).keys()].map((i) => `Texte numéro ${i + 1}`);
    return { pagePath: runDriver('vellumo_makeexercise', [project]), texts };
}

test('every text object has its frame, and each frame shows its text', async () => {
    const { pagePath, texts } = madePage();
    assert.equal(texts.length, count);
    browser = await launchBrowser();
    const { page, errors } = await openPage(browser.context, pagePath);
    assert.deepEqual(errors, []);
    // Each object, and the frames that lie inside it: its own and no other.
    const objects = await page.evaluate(() =>
        [...document.querySelectorAll('#item .dpl')].map((e) => ({
            id: e.id,
            frames: [...e.querySelectorAll('iframe')].map((f) => f.getAttribute('src')),
            nested: e.querySelectorAll('.dpl').length,
        })),
    );
    objects.sort((a, b) => Number(a.id.slice(5)) - Number(b.id.slice(5)));
    assert.deepEqual(
        objects.map((o) => o.id),
        [...Array(count).keys()].map((i) => `objet${i}`),
    );
    const html = path.dirname(pagePath);
    for (const object of objects) {
        assert.equal(object.nested, 0, `${object.id} holds another object`);
        assert.equal(object.frames.length, 1, `${object.id}: frames ${JSON.stringify(object.frames)}`);
        const file = path.join(html, decodeURIComponent(object.frames[0]));
        assert.ok(fs.existsSync(file), `${object.id}: ${object.frames[0]}`);
    }
    assert.equal(new Set(objects.map((o) => o.frames[0])).size, count, 'a frame file is shared');
    assert.equal(await page.locator('iframe').count(), count, 'a frame outside its object');
    for (let i = 0; i < count; ++i) {
        const frame = page.locator(`#objet${i} iframe`);
        await frame.scrollIntoViewIfNeeded();
        const box = await frame.boundingBox();
        assert.ok(box && box.width > 0 && box.height > 0, `objet${i}: frame not shown`);
        // Not hidden under another object: its middle is its own.
        const onTop = await frame.evaluate((f) => {
            const r = f.getBoundingClientRect();
            return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === f;
        });
        assert.ok(onTop, `objet${i}: frame covered`);
        const text = await page.frameLocator(`#objet${i} iframe`).locator('body').innerText();
        assert.equal(text.trim(), texts[i], `objet${i}`);
    }
    const shot = editor ? 'text-frames-editor.png' : 'text-frames.png';
    await page.screenshot({ path: path.join(outputDir('browser/exercise'), shot), fullPage: true });
});
