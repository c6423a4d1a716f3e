// A page made by vellumo_makepage from a project whose texts and form fields
// are hostile (the "hostile" fixture): every text shows as typed, no field
// breaks out of its place, and none of them runs. Each hostile text would
// set window.pwned to its number if it ran.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { onPicture as pictureAt, openMadePresentationPage, outputDir } from './harness.mjs';

const screenshots = outputDir('browser/makepage');
let made, page, errors;

before(async () => {
    made = await openMadePresentationPage('hostile');
    ({ page, errors } = made);
});

after(async () => {
    if (made) await made.close();
});

const onPicture = (x, y) => pictureAt(page, x, y);

const pwned = () => page.evaluate(() => window.pwned);

test('the titles show as typed', async () => {
    assert.equal(await page.title(), '</title><script>window.pwned=1</script>');
    assert.equal(
        await page.locator('meta[name="Description"]').getAttribute('content'),
        '"><script>window.pwned=2</script>',
    );
    assert.equal(await page.locator('#Titel p').innerText(), '<img src=x onerror="window.pwned=3">');
    // Form fields that do not have their form take their reset values.
    assert.equal(await page.locator('#Titel p').getAttribute('align'), 'center');
    assert.equal(await page.locator('script').count(), 4, 'only the page\'s own scripts');
    assert.equal(await pwned(), undefined);
});

test('the zone title and text show as typed in their tooltips, with the picture the text editor put in', async () => {
    await page.mouse.move(...Object.values(await onPicture(120, 100)));
    const tip = page.locator('#WzTtDiV');
    await tip.waitFor({ state: 'visible' });
    assert.equal((await tip.innerText()).trim(), "<img src=x onerror=window.pwned=10>');window.pwned=11;('");

    await page.mouse.click(...Object.values(await onPicture(120, 100)));
    await page.mouse.move(...Object.values(await onPicture(60, 60)));
    await page.waitForFunction(() => /pwned=12/.test(document.getElementById('WzTtDiV').innerText));
    const text = await tip.innerText();
    assert.match(text, /<img src=x onerror=window\.pwned=12> &lt;b&gt;/);
    // The zone picture and the text's picture tag, both loaded.
    const pictures = await tip.locator('img').evaluateAll((imgs) => imgs.map((img) => [img.getAttribute('src'), img.naturalWidth > 0]));
    assert.deepEqual(pictures, [['img/zone_eglise.png', true], ['img/zone_eglise.png', true]]);
    await page.screenshot({ path: path.join(screenshots, 'hostile-popup.png') });
    await page.mouse.click(...Object.values(await onPicture(300, 300)));
    assert.equal(await pwned(), undefined);
});

test("the point's name and text show as typed", async () => {
    const [cx, cy] = await page.evaluate(() => [coordx[0], coordy[0]]);
    await page.mouse.move(cx + 2, cy + 2);
    await page.waitForFunction(() => getComputedStyle(document.getElementById('nomobjet')).visibility === 'visible');
    assert.equal(
        await page.locator('#nomobjet').innerText(),
        '<img src=x onerror=window.pwned=13>\n</script><script>window.pwned=14</script>',
    );
    assert.equal(await pwned(), undefined);
    assert.deepEqual(errors, []);
});
