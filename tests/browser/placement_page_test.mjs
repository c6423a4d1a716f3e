// The places drawn in the placement window decide the check of the page:
// placement_fixture draws them with the mouse and validates, the page is
// made from the saved project, and in Chromium each object dropped on its
// drawn place counts as placed.
//
//   node placement_page_test.mjs
//
// Screenshots land in test-output/browser/placement/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, openPage, outputDir, runDriver, tempFolder } from './harness.mjs';

const screenshots = outputDir('browser/placement');
let work, browser, page, errors, places;
const dialogs = [];

before(async () => {
    work = tempFolder('vellumo-placement-');
    const [project, ...lines] = runDriver('placement_fixture', [work]).split('\n');
    places = lines.map((line) => line.split(' ').map(Number));
    const pagePath = runDriver('vellumo_makeexercise', [project]);
    browser = await launchBrowser();
    ({ page, errors } = await openPage(browser.context, pagePath));
    page.on('dialog', async (dialog) => {
        dialogs.push(dialog.message());
        await dialog.accept();
    });
});

after(async () => {
    if (browser) await browser.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

// Presses on the object (on its handle when it has one) and moves it so its
// centre lands on the target.
async function dragCentreTo(id, target) {
    const box = await page.locator(`#${id}`).boundingBox();
    const handle = page.locator(`#${id} > img`);
    const grab = (await handle.count()) ? await handle.first().boundingBox() : box;
    const from = { x: grab.x + grab.width / 2, y: grab.y + grab.height / 2 };
    const dx = target.x - (box.x + box.width / 2);
    const dy = target.y - (box.y + box.height / 2);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + dx, from.y + dy, { steps: 10 });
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

test('the places drawn in the window are the places the page checks', async () => {
    // As drawn, whatever the direction of the drag.
    assert.deepEqual(places.slice(0, 3), [
        [50, 150, 50, 150],
        [300, 420, 200, 320],
        [500, 650, 40, 140],
    ]);
    assert.deepEqual(places[3], [-1, -1, -1, -1]);
    assert.deepEqual(errors, []);
    assert.ok((await page.content()).includes('Placez les objets'));
    assert.match(await check(), /ne sont pas correctement placés/);
    const picture = await page.locator('#image').boundingBox();
    for (let i = 0; i < 3; ++i) {
        const [left, right, top, bottom] = places[i];
        await dragCentreTo(`objet${i}`, { x: picture.x + (left + right) / 2, y: picture.y + (top + bottom) / 2 });
    }
    const message = await check();
    assert.ok(message.endsWith('Parfait : tous les  objets sont correctement placés.'), message);
    await page.screenshot({ path: path.join(screenshots, 'placed.png') });
    assert.deepEqual(errors, []);
});
