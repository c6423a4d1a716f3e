// The exercise page a new author made through the windows (the exercise
// scenario test, which leaves the page and its places in
// test-output/scenario/exercise_page.json), as a learner uses it in
// Chromium: the check in English before anything moved, then the two
// pictures and the text dragged onto their places, the recording left aside.
//
//   node exercise_scenario_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, openPage, outputDir } from './harness.mjs';

const shots = outputDir('scenario');
const handoff = JSON.parse(fs.readFileSync(path.join(shots, 'exercise_page.json'), 'utf8'));

let browser, page, errors;
const dialogs = [];

before(async () => {
    assert.ok(fs.existsSync(handoff.page), handoff.page);
    browser = await launchBrowser();
    ({ page, errors } = await openPage(browser.context, handoff.page));
    page.on('dialog', async (dialog) => {
        dialogs.push(dialog.message());
        await dialog.accept();
    });
});

after(async () => {
    if (browser) await browser.close();
});

// Presses on the object (on its handle when it has one), moves it in small
// steps so its centre lands on the target, holds still so it does not
// glide, and releases.
async function dragCentreTo(id, target) {
    const box = await page.locator(`#${id}`).boundingBox();
    const handle = page.locator(`#${id} > img`);
    const grab = (await handle.count()) ? await handle.first().boundingBox() : box;
    const from = { x: grab.x + grab.width / 2, y: grab.y + grab.height / 2 };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + target.x - (box.x + box.width / 2), from.y + target.y - (box.y + box.height / 2), {
        steps: 10,
    });
    await page.waitForTimeout(200);
    await page.mouse.up();
    await page.waitForTimeout(1100);
    await page.waitForFunction((i) => !document.getElementById(i).classList.contains('pep-ease'), id);
}

async function check() {
    const before = dialogs.length;
    await page.locator('input[name="verif"]').click();
    for (let i = 0; i < 50 && dialogs.length === before; ++i) await page.waitForTimeout(50);
    assert.equal(dialogs.length, before + 1, 'the check shows one message');
    return dialogs[dialogs.length - 1];
}

test('the page holds the four objects, the fixed ones and the English button', async () => {
    assert.deepEqual(errors, []);
    const ids = await page.evaluate(() => [...document.querySelectorAll('#item .dpl')].map((e) => e.id).sort());
    assert.deepEqual(ids, ['objet0', 'objet1', 'objet2', 'objet3']);
    assert.equal(await page.locator('#objRef0 img').count(), 1);
    assert.match(await page.locator('#objRef1').innerText(), /Range les fruits/);
    assert.equal(await page.locator('input[name="verif"]').inputValue(), '\u00a0\u00a0Check\u00a0\u00a0');
    await page.screenshot({ path: path.join(shots, 'exercise_13-page.png') });
});

test('the objects dragged onto their places make the check perfect', async () => {
    // Only the recording is where it belongs (off the picture).
    assert.equal(await check(), 'Result : 25%       (Number of attempts : 1)\n3 objects are not placed correctly');
    const picture = await page.locator('#image').boundingBox();
    for (let i = 0; i < handoff.places.length; ++i) {
        const [left, right, top, bottom] = handoff.places[i];
        await dragCentreTo(`objet${i}`, { x: picture.x + (left + right) / 2, y: picture.y + (top + bottom) / 2 });
    }
    await page.screenshot({ path: path.join(shots, 'exercise_14-objets-places.png') });
    // The failed first check counts against the score.
    assert.equal(await check(), 'Result : 75%       (Number of attempts : 1)\nPerfect: All items are correctly placed.');
    assert.deepEqual(errors, []);
});
