// A page whose first zone was made of two zones by the editor's merge, with a
// third zone lying between the two parts ("fusion" fixture, made into its page
// by vellumo_makepage): the merged zone covers its two parts and nothing
// between them, so the zone in between shows its own tooltip.
//
//   node merged_zone_page_test.mjs
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { onPicture, openMadePresentationPage, outputDir } from './harness.mjs';

const screenshots = outputDir('browser/makepage');
let made, page, errors;

before(async () => {
    made = await openMadePresentationPage('fusion');
    ({ page, errors } = made);
});

after(async () => {
    if (made) await made.close();
});

async function moveTo(x, y) {
    const at = await onPicture(page, x, y);
    await page.mouse.move(at.x, at.y);
}

const tipShows = (title) =>
    page.waitForFunction((t) => {
        const tip = document.getElementById('WzTtDiV');
        return tip && getComputedStyle(tip).visibility === 'visible' && tip.innerText.trim() === t;
    }, title);

// Alpha of the highlighter's canvas at a point of the picture.
const highlightAlpha = (x, y) =>
    page.evaluate(([px, py]) => document.querySelector('#objetref canvas').getContext('2d').getImageData(px, py, 1, 1).data[3], [x, y]);

// Picture points: in each part of the merged zone, in the zone between them,
// and between the parts but in no zone.
const leftPart = [80, 80];
const rightPart = [320, 240];
const boat = [200, 175];
const between = [150, 120];

test('the merged outline runs back over its bridge', async () => {
    assert.deepEqual(errors, []);
    const coords = await page.locator('map[name="WebMap"] area').evaluateAll((areas) => areas.map((a) => a.getAttribute('coords')));
    assert.deepEqual(coords, [
        '40,40,120,40,120,120,40,120,40,40,280,200,360,200,360,280,280,280,280,200,40,40',
        '170,140,230,140,230,210,170,210,170,140',
    ]);
});

test('both parts show the merged zone, the zone between them its own tooltip', async () => {
    for (const part of [leftPart, rightPart]) {
        await moveTo(...part);
        await tipShows('Les deux bancs');
        assert.ok((await highlightAlpha(...part)) > 0, `the part at ${part} is drawn`);
        assert.equal(await highlightAlpha(...between), 0, 'nothing between the parts is drawn');
        assert.equal(await highlightAlpha(...boat), 0, 'the zone between the parts is not drawn');
    }
    await moveTo(...boat);
    await tipShows('Le bateau');
    assert.ok((await highlightAlpha(...boat)) > 0);
    assert.equal(await highlightAlpha(...leftPart), 0);
    await page.screenshot({ path: path.join(screenshots, 'fusion.png') });
});

test('a point between the two parts belongs to neither zone', async () => {
    await moveTo(...between);
    await page.locator('#WzTtDiV').waitFor({ state: 'hidden' });
    const hit = await page.locator('#objetref img').evaluate((img, [x, y]) => {
        const box = img.getBoundingClientRect();
        return document.elementFromPoint(box.left + x, box.top + y)?.tagName;
    }, between);
    assert.notEqual(hit, 'AREA');
    assert.equal(await highlightAlpha(...between), 0);
    // Clicking there opens no pop-up.
    await page.mouse.down();
    await page.mouse.up();
    assert.equal(await page.locator('#voile').evaluate((el) => getComputedStyle(el).display), 'none');
    assert.deepEqual(errors, []);
});
