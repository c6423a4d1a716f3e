// An exercise of many text objects, as many as an exercise holds: its page,
// opened in Chromium, gives every text object its own frame, whose file is
// beside the page and which shows that object's text.
//
//   node exercise_text_frames_test.mjs
//
// The screenshot lands in test-output/browser/exercise/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import { launchBrowser, openPage, outputDir, runDriver, tempFolder } from './harness.mjs';

const count = 24;
let work, browser;

after(async () => {
    if (browser) await browser.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

test('every text object has its frame, and each frame shows its text', async () => {
    work = tempFolder('vellumo-text-frames-');
    const project = runDriver('exercise_page_fixture', [work, '--texts', String(count)]);
    const pagePath = runDriver('vellumo_makeexercise', [project]);
    browser = await launchBrowser();
    const { page, errors } = await openPage(browser.context, pagePath);
    assert.deepEqual(errors, []);
    const frames = await page.evaluate(() =>
        [...document.querySelectorAll('#item .dpl')].map((e) => ({
            id: e.id,
            src: e.querySelector('iframe')?.getAttribute('src') ?? null,
        })),
    );
    frames.sort((a, b) => Number(a.id.slice(5)) - Number(b.id.slice(5)));
    assert.deepEqual(
        frames.map((f) => f.id),
        [...Array(count).keys()].map((i) => `objet${i}`),
    );
    const html = path.dirname(pagePath);
    for (const frame of frames) {
        assert.ok(frame.src, `${frame.id} has no frame`);
        assert.ok(fs.existsSync(path.join(html, decodeURIComponent(frame.src))), `${frame.id}: ${frame.src}`);
    }
    assert.equal(new Set(frames.map((f) => f.src)).size, count, 'a frame file is shared');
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
        assert.equal(text.trim(), `Texte numéro ${i + 1}`, `objet${i}`);
    }
    await page.screenshot({ path: path.join(outputDir('browser/exercise'), 'text-frames.png'), fullPage: true });
});
